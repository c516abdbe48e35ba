#pragma once
// Work a frame does not wait for (art a screen will show later, sound files) runs on
// workers that give way to the frame: on two cores the software rasteriser's threads and
// the main thread need both, and a worker at the same priority halves what they get.

namespace eng::desktop {

// Lowers the calling thread's priority to the least, so it runs on what the frame leaves
// free. Where the system refuses, the work only competes as before.
void GiveWayToFrames();

}  // namespace eng::desktop
