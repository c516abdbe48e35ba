#pragma once
// The figures a balance report draws, worked out from the runs of one set of tables.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/SimCommand.h"
#include "app/report/BalanceRuns.h"

// A share with its 95% Wilson score interval.
struct ShareInterval {
    double value = 0.0, low = 0.0, high = 0.0;
};
ShareInterval WilsonInterval(int successes, int trials);

// Five-number summary of a sample: 0 everywhere for an empty one.
struct FiveNumbers {
    int count = 0;
    double min = 0.0, q1 = 0.0, median = 0.0, q3 = 0.0, max = 0.0;
};
FiveNumbers Summarise(const std::vector<double>& sample);

// Of the wins and losses of runs grouped by world seed (`repeats` runs each, in order), the
// share of their variance that lies between the seeds, corrected for the spread a group of
// `repeats` coin tosses has on its own: near 0 when the player's own play decides, near 1
// when the seed does. 0 when every run ended alike.
double SeedShare(const std::vector<bool>& wins, int repeats);

// A share of at least this flags a stage as won or lost mostly by its seed.
inline constexpr double kSeedShareFlag = 0.5;

struct StageFigures {
    int stage = 0;
    eStageMode mode = eStageMode::None;
    int theme = 0;
    std::array<StageSummary, 3> bots;  // by position in kReportBots
    std::array<ShareInterval, 3> winRate;
    // The rest is of the player bot (BalanceOptions::player).
    double playerWinRate = 0.0;
    FiveNumbers clearTime;  // cleared runs, seconds
    FiveNumbers floor;      // every run
    // Per cleared run: where its gold came from.
    int clears = 0;
    double coinGold = 0.0, baseReward = 0.0, luckyExtra = 0.0, advertExtra = 0.0;
    double luckyShare = 0.0;        // of the clears with a reward, those whose lucky box opened
    double advertMultiplier = 0.0;  // mean multiplier of the rewards paid
    double goldPerRun = 0.0;        // over every run, cleared or not
    // A player who plays the stage until it is cleared: attempts and gold on the way
    // (gold per run over the clear chance, as the number of attempts is geometric). Empty
    // when the bot never cleared it.
    std::optional<double> attempts, goldToClear;
    std::optional<double> goldAfter;  // the player's gold once this and every earlier stage are cleared
    double seedShare = 0.0;           // SeedShare of the spread runs
    double spreadWinRate = 0.0;
    bool seedFlag = false;
};

struct BuffFigures {
    BuffCase buffCase;
    int runs = 0;
    double winRate = 0.0, goldPerRun = 0.0;
    double winChange = 0.0, goldChange = 0.0;  // against level 1 on the same seeds
    int priceToReach = 0;                      // gold from level 1 to this level
    std::optional<double> runsToRepay;         // price over the gold gained per run
};

// When a player's savings first reach a price: the stage whose clear gets them there.
struct Affordable {
    std::string item;  // "character 3", "Freeze level 4 (character 2)"
    int price = 0;
    std::optional<int> stage;  // empty: not within the stages played
};

struct BalanceFigures {
    std::string label;
    BotKind player = BotKind::Human;
    std::vector<StageFigures> stages;
    std::vector<BuffFigures> buffs;
    std::vector<Affordable> affordable;
};

BalanceFigures ComputeFigures(const BalanceRuns& runs, const ReportTables& tables);

// A stage whose player-bot win rate or gold per run differs between two table sets.
struct StageMove {
    int stage = 0;
    eStageMode mode = eStageMode::None;
    double winBefore = 0.0, winAfter = 0.0, goldBefore = 0.0, goldAfter = 0.0;
    // The larger of the win-rate change (as a share) and the gold change relative to the
    // larger of the two golds: a stage moved by 0.3 when 30 points of win rate or 30% of
    // its gold moved.
    double score = 0.0;
};
// The stages both sets have, the most moved first (ties: lower stage first).
std::vector<StageMove> MovedStages(const BalanceFigures& before, const BalanceFigures& after);

const char* BuffName(eBuffType buff);
