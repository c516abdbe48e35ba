#include "platform/desktop/WorkerPriority.h"

#include <sys/resource.h>

namespace eng::desktop {

void GiveWayToFrames() {
    // On Linux a thread's niceness is its own. The lowest still gets a share of a busy core,
    // so work that a test or a screen waits for is slow but never starved (the idle class
    // would be).
    (void)setpriority(PRIO_PROCESS, 0, 19);
}

}  // namespace eng::desktop
