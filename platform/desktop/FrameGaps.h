#pragma once
// The gaps between a window's frames, kept for the workers whose work no frame waits for
// (art for screens not shown yet, the sound files). Even at the lowest priority such a
// worker runs while a frame draws whenever a core is free for a moment (the main thread
// waiting for the rasteriser's threads, or they for it): on two cores it then takes what
// the frame's threads need next, and its time is part of the frame's. So each piece of that
// work starts in a gap between frames with room left for it.

namespace eng::desktop {

class FrameGaps {
public:
    // A session's frame (collect, draw and swap) begins and ends.
    static void FrameBegins();
    static void FrameEnds();
    // A worker, before a piece: returns once no frame is being drawn and the next one is
    // expected at least kRoomMs away, or after kLongestWaitMs whatever the frames do, so
    // frames drawn back to back slow the work but never hold it up for good. At once when
    // no frames are being drawn (none for kIdleAfterMs: before the first, a paused window).
    static void AwaitGap();

    static constexpr double kRoomMs = 4.0, kLongestWaitMs = 50.0, kIdleAfterMs = 100.0;
};

}  // namespace eng::desktop
