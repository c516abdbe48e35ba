#pragma once
// stairhop play --headless: one bot plays one stage to the result; one JSON line out.
#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessGame.h"
#include "app/commands/PlayLoop.h"

struct PlayOptions {
    int stage = 0;  // 0: the profile's stored stage
    uint64_t seed = 1;
    BotKind bot = BotKind::Perfect;
    std::string profileDir;  // empty: a fresh profile in memory
    bool noAnalytics = false;
    AdsPlan ads;
    std::string recordPath;  // where to write the run's replay; empty: none
};

nlohmann::ordered_json PlayResultJson(const PlayResult& result, BotKind bot);

// Plays the run of `options` on a game of `backend`.
// With `recorded`, the run is recorded into it as it is played.
PlayResult PlayOnce(const GameBackend& backend, const RunRequest& request, BotKind bot, std::string* message,
                    Replay* recorded = nullptr);

int RunPlay(const PlayOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err);
