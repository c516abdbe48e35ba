#pragma once
// Lets a bot play one headless stage from the lobby's start control to the result.
#include <cstdint>
#include <string>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessGame.h"

struct PlayResult {
    int stage = 0;
    eStageMode mode = eStageMode::None;
    int theme = 0;
    bool success = false;
    bool timedOut = false;  // no result within the frame cap
    int floor = 0;
    double time = 0.0;  // the stage clock at the result
    int64_t frames = 0; // from the start control to the result
    int taps = 0;
    int coins = 0;
    int goldBefore = 0;
    int goldAfter = 0;
    int sheepCaught = 0;
    int rank = 0;
    uint64_t seed = 0;
    RewardReport reward;
    // Why progress the run made was not kept in the profile it played on; empty when it was.
    std::string notSaved;
};

struct PlayLimits {
    // A stage that has not ended after this much game time is given up.
    double maxSeconds = 900.0;
    // Take the result screen's reward before reading the gold.
    bool collectReward = true;
};

PlayResult PlayToResult(HeadlessGame& game, Bot& bot, uint64_t seed, const PlayLimits& limits = {});
