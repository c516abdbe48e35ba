#include "platform/desktop/FrameGaps.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace eng::desktop {

namespace {

using Clock = std::chrono::steady_clock;

double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

struct Frames {
    std::mutex mutex;
    std::condition_variable ended;
    bool drawing = false;
    bool seen = false;  // a frame has ended since the process began
    double lastBegin = 0, lastEnd = 0;
    double period = 0;  // between frame starts, smoothed
};

Frames& State() {
    static Frames frames;
    return frames;
}

}  // namespace

void FrameGaps::FrameBegins() {
    Frames& f = State();
    const double now = NowMs();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Only frames drawn one after another tell the pace; a pause or a stall says nothing.
    const double since = now - f.lastBegin;
    if (f.seen && since < kIdleAfterMs) f.period = f.period > 0 ? f.period * 0.8 + since * 0.2 : since;
    f.lastBegin = now;
    f.drawing = true;
}

void FrameGaps::FrameEnds() {
    Frames& f = State();
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        f.drawing = false;
        f.seen = true;
        f.lastEnd = NowMs();
    }
    f.ended.notify_all();
}

void FrameGaps::AwaitGap() {
    Frames& f = State();
    std::unique_lock<std::mutex> lock(f.mutex);
    const double giveUp = NowMs() + kLongestWaitMs;
    for (;;) {
        const double now = NowMs();
        if (now >= giveUp) return;
        if (!f.drawing && (!f.seen || now - f.lastEnd > kIdleAfterMs)) return;
        if (!f.drawing && f.lastBegin + f.period - now >= kRoomMs) return;
        // Woken when the frame being drawn, or the next one, has ended.
        const double waitMs = std::min(giveUp, now + kIdleAfterMs) - now;
        f.ended.wait_for(lock, std::chrono::duration<double, std::milli>(waitMs));
    }
}

}  // namespace eng::desktop
