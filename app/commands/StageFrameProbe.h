#pragma once
// The CPU cost of one stage frame without drawing it: the world's step and the draw list's
// collection, on a stage a perfect bot plays (restarted from the lobby when it ends). The
// same code is timed natively (bench/) and in the browser build, so the two figures compare.
#include "app/commands/BotStage.h"
#include "platform/desktop/DrawList.h"
#include "platform/desktop/SceneCollector.h"

class StageFrameProbe {
public:
    // Builds the stage in memory and plays warmupFrames before the first timed one.
    StageFrameProbe(int stage, int warmupFrames);
    // Plays one frame; returns the milliseconds its step and collection took.
    double Frame();
    const eng::desktop::DrawList& list() const { return list_; }

private:
    BotStage stage_;
    eng::desktop::SceneCollector collector_;
    eng::desktop::DrawList list_;
};
