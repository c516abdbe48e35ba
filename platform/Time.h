#pragma once
#include <cstdint>

namespace eng {

// The world's clocks. Game code reads these; only World advances them, by the frame
// duration it is given (fixed steps headless, measured steps on a desktop).
// Scaled time stops when timeScale is 0; unscaled time always runs.
struct Time {
    float deltaTime = 0.f;          // scaled seconds of this frame
    float unscaledDeltaTime = 0.f;  // real seconds of this frame
    double time = 0.0;              // scaled seconds since the world began
    double unscaledTime = 0.0;
    float timeScale = 1.f;
    int64_t frameCount = 0;
    int targetFrameRate = 60;
};

}  // namespace eng
