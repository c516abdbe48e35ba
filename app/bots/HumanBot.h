#pragma once
// Plays like a person: wants what a skilled player wants (StagePlan), but reacts after a
// lognormal delay (around 0.3 s, shorter when hurried), taps anywhere in the chosen half,
// now and then pauses, and taps the wrong side with a chance that grows with the tapping
// speed.
#include <cstdint>

#include "app/bots/Bot.h"
#include "app/bots/BotRandom.h"
#include "app/bots/StagePlan.h"

class HumanBot : public Bot {
public:
    static constexpr double kCalmDelay = 0.30;   // median seconds between taps
    static constexpr double kHurryDelay = 0.19;
    static constexpr double kDelaySigma = 0.25;
    static constexpr double kPauseChance = 0.03;  // per tap
    static constexpr double kPauseMedian = 0.8;
    static constexpr double kBaseError = 0.004;  // wrong-side chance at the calm delay

    explicit HumanBot(uint64_t seed) : random_(seed) {}
    std::optional<Tap> OnFrame(const GameView& view, float dt) override;
    // The wrong-side chance of a tap made `gap` seconds after the one before.
    static double ErrorChance(double gap);

private:
    double Delay(bool hurry);

    StagePlan plan_;
    BotRandom random_;
    double clock_ = 0.0;
    double readyAt_ = 0.0;
    double lastTapAt_ = -1e9;
    bool waiting_ = true;
};
