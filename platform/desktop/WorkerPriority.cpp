#include "platform/desktop/WorkerPriority.h"

#include <sys/resource.h>

namespace eng::desktop {

void GiveWayToFrames() {
#ifndef __EMSCRIPTEN__
    // On Linux a thread's niceness is its own. The lowest still gets a share of a busy core,
    // so work that a test or a screen waits for is slow but never starved (the idle class
    // would be).
    (void)setpriority(PRIO_PROCESS, 0, 19);
#endif
    // A page without threads runs this work on its only thread, which must keep its place.
}

}  // namespace eng::desktop
