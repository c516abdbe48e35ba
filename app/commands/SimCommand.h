#pragma once
// stairhop sim: plays K runs of every stage in a range and reports per stage how the bot
// fared. Run r of stage s gets its own seed derived from (--seed, s, r) and its own fresh
// profile, so runs share nothing; the report does not depend on the number of workers.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/bots/Bot.h"
#include "app/commands/CliArgs.h"
#include "app/commands/HeadlessGame.h"
#include "app/commands/PlayLoop.h"

// A larger simulation is refused as a usage error rather than left to exhaust memory.
inline constexpr size_t kMaxSimRuns = 10000000;

struct SimOptions {
    std::optional<StageRange> stages;  // default: every shipped stage
    int runs = 20;
    BotKind bot = BotKind::Human;
    uint64_t seed = 1;
    std::string format = "table";  // table, json, csv
    int jobs = 0;                  // 0: one worker per core
    AdsPlan ads;
};

struct StageSummary {
    int stage = 0;
    eStageMode mode = eStageMode::None;
    int theme = 0;
    int runs = 0;
    int wins = 0;
    int timeouts = 0;
    double winRate = 0.0;
    double medianTime = 0.0;  // seconds of the stage clock at the result
    double p90Time = 0.0;
    double meanFloor = 0.0;
    double meanCoins = 0.0;
    double meanGold = 0.0;  // gold gained per run: coins and reward
    double meanReward = 0.0;  // result-screen reward paid per run
    double luckyShare = 0.0;  // of the runs with a stage reward, those whose lucky box opened
};

uint64_t SimRunSeed(uint64_t seed, int stage, int run);

// Calls play(i) for every i in [0, total) (total at least 1) on `jobs` workers, the first
// run alone before the others start; progress(done, total) as runs finish.
void PlayInOrder(size_t total, int jobs, const std::function<void(size_t)>& play,
                 const std::function<void(size_t, size_t)>& progress);

// Plays every run; results[i] is run i % runs of stage first + i / runs.
std::vector<PlayResult> PlaySimRuns(const SimOptions& options, StageRange stages, const GameBackend& backend,
                                    const std::function<void(size_t done, size_t total)>& progress = nullptr);

std::vector<StageSummary> Summarize(const std::vector<PlayResult>& results, int runsPerStage);

// The figures of one stage, taken in run by run in any order: wins and sums are counted
// exactly, and the stage clock (whole milliseconds) is kept as a count per distinct time,
// which gives the percentiles that sorting every time would give in memory that does not
// grow with the number of runs.
class StageAggregate {
public:
    void Add(const PlayResult& r);
    StageSummary Summary() const;
    int runs() const { return runs_; }

private:
    double TimeAt(long long rank) const;
    double TimePercentile(double p) const;

    StageSummary first_;
    int runs_ = 0, wins_ = 0, timeouts_ = 0;
    long long floors_ = 0, coins_ = 0, gold_ = 0, reward_ = 0;
    int rewarded_ = 0, lucky_ = 0;
    std::map<double, long long> times_;
};

// Plays every run like PlaySimRuns but hands each stage's summary to `stage` as soon as all
// of its runs are in, in stage order, keeping only the stages still being played.
void PlaySimStreaming(const SimOptions& options, StageRange stages, const GameBackend& backend,
                      const std::function<void(const StageSummary&)>& stage,
                      const std::function<void(size_t done, size_t total)>& progress = nullptr);

// header false: the lines alone, for a report written stage by stage.
void WriteSimTable(std::ostream& out, const std::vector<StageSummary>& summaries, bool header = true);
void WriteSimJson(std::ostream& out, const std::vector<StageSummary>& summaries);
void WriteSimCsv(std::ostream& out, const std::vector<StageSummary>& summaries, bool header = true);

int RunSim(const SimOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err,
           bool progressBar);
