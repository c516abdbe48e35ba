/*
 * Reports milliseconds since a namespace-scope steady_clock start point, which changes to the
 * system time cannot shift.
 */
#include "platform/desktop/StartupClock.h"

#include <chrono>

namespace eng::desktop {

namespace {
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();
}

double MsSinceProgramStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
}

}  // namespace eng::desktop
