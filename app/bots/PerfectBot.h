#pragma once
// Never taps the wrong side and plays each mode as a skilled player would (see StagePlan):
// five taps a second, eight when the stage demands it.
#include "app/bots/Bot.h"
#include "app/bots/StagePlan.h"

class PerfectBot : public Bot {
public:
    std::optional<Tap> OnFrame(const GameView& view, float dt) override;

private:
    StagePlan plan_;
    double clock_ = 0.0;
    double nextTap_ = 0.0;
};
