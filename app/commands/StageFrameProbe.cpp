#include "app/commands/StageFrameProbe.h"

#include <chrono>

StageFrameProbe::StageFrameProbe(int stage, int warmupFrames) : stage_(stage) {
    for (int i = 0; i < warmupFrames; ++i) Frame();
}

double StageFrameProbe::Frame() {
    // A probe that outlives its stage plays the next one rather than an idle result screen.
    if (stage_.game().View().ended) stage_.PlayNext();
    stage_.Press();
    const auto start = std::chrono::steady_clock::now();
    stage_.game().Step();
    collector_.Collect(stage_.game().world(), {}, list_);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
