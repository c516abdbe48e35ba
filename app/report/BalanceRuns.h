#pragma once
// Every run a balance report is drawn from, for one set of tables:
//   - each bot (perfect, human, random) plays --runs runs of every stage with the seeds of
//     `stairhop sim`, so its figures are the sim's for the same options;
//   - the player bot (--bot, the human-like one by default) plays --buff-runs of those seeds
//     again with a character that carries a buff, once at every level of that buff, so
//     levels differ only by the buff;
//   - the player bot plays a few world seeds of every stage several times each with bot
//     draws of their own, which tells luck of the road from luck of the player.
// Runs share nothing and are stored by their index, so the results do not depend on the
// number of workers.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/bots/Bot.h"
#include "app/commands/CliArgs.h"
#include "app/commands/HeadlessGame.h"
#include "app/commands/PlayLoop.h"
#include "app/report/ReportTables.h"
#include "data/GameEnums.h"

struct BalanceOptions {
    std::optional<StageRange> stages;  // default: every stage of the tables
    int runs = 20;                     // per stage and bot
    int buffRuns = 10;                 // per stage, buff and level
    int spreadSeeds = 10;              // world seeds per stage for the seed spread
    int spreadRepeats = 5;             // plays of each of those seeds
    BotKind player = BotKind::Human;   // whose gold, buffs and seed spread are figured
    uint64_t seed = 1;
    int jobs = 0;  // 0: one worker per core
    AdsPlan ads;
};

inline constexpr std::array<BotKind, 3> kReportBots = {BotKind::Perfect, BotKind::Human, BotKind::Random};
// Position of a bot in kReportBots.
size_t ReportBotIndex(BotKind kind);

// One buff at one level, carried by `character`.
struct BuffCase {
    eBuffType buff = eBuffType::None;
    int character = 0;
    int level = 0;
};

struct BalanceRuns {
    StageRange stages;
    BalanceOptions options;
    // By position in kReportBots; run r of stage s at (s - first) * runs + r.
    std::array<std::vector<PlayResult>, 3> bots;
    std::vector<BuffCase> buffCases;
    // By case, then as bots (buffRuns per stage).
    std::vector<std::vector<PlayResult>> buffs;
    // Stage-major, then world seed, then repeat.
    std::vector<PlayResult> spread;
};

// For each buff some character carries: the lowest-numbered such character at levels 1 to
// the final level. Level 1 is where every character starts, the "not bought" baseline.
std::vector<BuffCase> BuffCases(const ReportTables& tables);

size_t BalanceRunCount(const BalanceOptions& options, StageRange stages, const ReportTables& tables);

// A copy of `base` played at `level` of `buff` by `character` (owned, current).
RunRequest BuffRequest(RunRequest base, const BuffCase& buffCase, const ReportTables& tables);

BalanceRuns PlayBalanceRuns(const BalanceOptions& options, StageRange stages, const ReportTables& tables,
                            const GameBackend& backend,
                            const std::function<void(size_t done, size_t total)>& progress = nullptr);
