/*
 * Plays many bot runs per stage on several workers and turns them into one summary line per stage.
 * RunSim checks the size of the job and picks the output format, PlaySimStreaming plays the runs
 * and folds each into its stage's StageAggregate, and finished summaries go back to RunSim's
 * report callback in stage order. PlaySimRuns with Summarize is the other path: it keeps every
 * result and computes the figures afterwards. Both paths number the runs in the same way through
 * SimRequest and start them through PlayInOrder.
 */
#include "app/commands/SimCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/bots/BotRandom.h"
#include "app/commands/GameNames.h"
#include "app/commands/ParallelRuns.h"
#include "app/commands/PlayCommand.h"
#include "app/commands/ProgressBar.h"
#include "app/commands/Stats.h"

// The seed depends on neither the stage range nor the run count, so run 7 of stage 5 gets the same
// one in a sim of stage 5 alone as in a sim of every stage.
uint64_t SimRunSeed(uint64_t seed, int stage, int run) {
    return DeriveSeed(seed, "sim", static_cast<uint64_t>(stage), static_cast<uint64_t>(run));
}

namespace {
// Run i of a sim, as its own request.
RunRequest SimRequest(const SimOptions& o, StageRange stages, size_t i) {
    // Runs are numbered stage after stage. With 20 runs from stage 3, i = 47 gives stage 3 + 47 /
    // 20 = 5 and run 47 % 20 = 7. o.runs must not be 0 here, as it is the divisor.
    const size_t runs = static_cast<size_t>(o.runs);
    RunRequest request;
    request.stage = stages.first + static_cast<int>(i / runs);
    request.seed = SimRunSeed(o.seed, request.stage, static_cast<int>(i % runs));
    request.ads = o.ads;
    return request;
}

}  // namespace

void PlayInOrder(size_t total, int jobs, const std::function<void(size_t)>& play,
                 const std::function<void(size_t, size_t)>& progress) {
    // The first run goes alone: it gives every per-world slot type of the game its index
    // before several threads could ask for new ones at once.
    play(0);
    if (progress) progress(1, total);
    // Worker indices start again at 0, so both the run index and the done count are moved up by
    // the one run already played.
    RunParallel(
        total - 1, jobs, [&](size_t i) { play(i + 1); },
        [&](size_t done) {
            if (progress) progress(done + 1, total);
        });
}

std::vector<PlayResult> PlaySimRuns(const SimOptions& o, StageRange stages, const GameBackend& backend,
                                    const std::function<void(size_t, size_t)>& progress) {
    const size_t stageCount = static_cast<size_t>(stages.last - stages.first + 1);
    const size_t total = stageCount * static_cast<size_t>(o.runs);
    // Sized in full beforehand, so each run writes only its own slot: the workers need no lock,
    // and the order of results does not depend on which run finishes first.
    std::vector<PlayResult> results(total);
    const auto play = [&](size_t i) {
        const RunRequest request = SimRequest(o, stages, i);
        std::string message;
        results[i] = PlayOnce(backend, request, o.bot, &message);
        // The stage number as asked for, also where the table wraps.
        results[i].stage = request.stage;
    };
    // PlayInOrder plays run 0 unconditionally, and its total - 1 would wrap around to a huge
    // size_t for an empty job.
    if (total == 0) return results;
    PlayInOrder(total, o.jobs, play, progress);
    return results;
}

void StageAggregate::Add(const PlayResult& r) {
    // Stage, mode and theme come from whichever run arrives first, so one aggregate must be given
    // the runs of one stage only.
    if (runs_ == 0) {
        first_.stage = r.stage;
        first_.mode = r.mode;
        first_.theme = r.theme;
    }
    ++runs_;
    wins_ += r.success ? 1 : 0;
    timeouts_ += r.timedOut ? 1 : 0;
    floors_ += r.floor;
    coins_ += r.coins;
    // Widened before the subtraction, so the difference is taken in long long; it is negative when
    // a run ends with less gold than it began with.
    gold_ += static_cast<long long>(r.goldAfter) - r.goldBefore;
    reward_ += r.reward.paid;
    rewarded_ += r.reward.base > 0 ? 1 : 0;
    // Counted only under the same condition as rewarded_, which keeps the lucky share between 0
    // and 1.
    lucky_ += r.reward.base > 0 && r.reward.lucky ? 1 : 0;
    ++times_[r.time];
}

// The time at a zero-based rank, as if all times stood sorted in a row. With 1.5 counted twice and
// 2.0 once, ranks 0 and 1 give 1.5 and rank 2 gives 2.0. The walk costs one step per distinct
// time, not per run.
double StageAggregate::TimeAt(long long rank) const {
    long long seen = 0;
    for (const auto& [time, count] : times_) {
        seen += count;
        if (rank < seen) return time;
    }
    // A rank past the end gives the longest time.
    return times_.empty() ? 0.0 : times_.rbegin()->first;
}

// As Percentile over the sorted times: linear between the two closest ranks.
double StageAggregate::TimePercentile(double p) const {
    if (runs_ == 0) return 0.0;
    // For 20 runs and p = 90 the rank is 0.9 * 19 = 17.1: a tenth of the way from the time at rank
    // 17 to the one at rank 18.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(runs_ - 1);
    const long long below = static_cast<long long>(std::floor(rank));
    // At p = 100 the rank is already the last one, so both neighbours are the same time.
    const long long above = std::min<long long>(below + 1, runs_ - 1);
    const double t = rank - static_cast<double>(below);
    const double lo = TimeAt(below), hi = TimeAt(above);
    return lo + (hi - lo) * t;
}

StageSummary StageAggregate::Summary() const {
    StageSummary s = first_;
    s.runs = runs_;
    s.wins = wins_;
    s.timeouts = timeouts_;
    // Leaves the averages at 0 rather than dividing by no runs.
    if (runs_ == 0) return s;
    const double n = static_cast<double>(runs_);
    s.winRate = static_cast<double>(wins_) / runs_;
    s.medianTime = TimePercentile(50.0);
    s.p90Time = TimePercentile(90.0);
    s.meanFloor = static_cast<double>(floors_) / n;
    s.meanCoins = static_cast<double>(coins_) / n;
    s.meanGold = static_cast<double>(gold_) / n;
    s.meanReward = static_cast<double>(reward_) / n;
    // The share is of the runs that had a stage reward, not of all runs.
    s.luckyShare = rewarded_ > 0 ? static_cast<double>(lucky_) / rewarded_ : 0.0;
    return s;
}

void PlaySimStreaming(const SimOptions& o, StageRange stages, const GameBackend& backend,
                      const std::function<void(const StageSummary&)>& stage,
                      const std::function<void(size_t, size_t)>& progress) {
    const size_t runs = static_cast<size_t>(o.runs);
    const size_t total = static_cast<size_t>(stages.last - stages.first + 1) * runs;
    if (total == 0) return;
    std::mutex mutex;
    // Only stages with runs in flight or waiting for an earlier stage are held.
    std::map<size_t, StageAggregate> open;
    size_t nextToReport = 0;
    // Holds the locals by reference, so PlayInOrder must not return while a run is still going.
    const auto play = [&](size_t i) {
        const RunRequest request = SimRequest(o, stages, i);
        std::string message;
        PlayResult result = PlayOnce(backend, request, o.bot, &message);
        result.stage = request.stage;
        // Taken only after the run is played, so the runs overlap and just the bookkeeping waits.
        // The stage callback is called with the lock held, hence by one thread at a time.
        std::lock_guard<std::mutex> lock(mutex);
        open[i / runs].Add(result);
        // A finished stage waits until all earlier ones are reported. If the second stage
        // completes first it stays in open; the last run of the first stage then reports both, one
        // after the other. The lookup is repeated because erase invalidates the iterator.
        for (auto it = open.find(nextToReport); it != open.end() && it->second.runs() == o.runs;
             it = open.find(nextToReport)) {
            stage(it->second.Summary());
            open.erase(it);
            ++nextToReport;
        }
    };
    PlayInOrder(total, o.jobs, play, progress);
}

// Expects the layout of PlaySimRuns, with the runs of a stage side by side, since it cuts the
// results into blocks by position and reads the stage from the first of each block.
std::vector<StageSummary> Summarize(const std::vector<PlayResult>& results, int runsPerStage) {
    std::vector<StageSummary> out;
    // A step of 0 would keep the loop below from ever advancing.
    if (runsPerStage <= 0) return out;
    for (size_t begin = 0; begin < results.size(); begin += static_cast<size_t>(runsPerStage)) {
        // The last block may be short: 45 results at 20 per stage give blocks of 20, 20 and 5. A
        // block holds at least one run, so dividing by s.runs is defined.
        const size_t end = std::min(results.size(), begin + static_cast<size_t>(runsPerStage));
        StageSummary s;
        s.stage = results[begin].stage;
        s.mode = results[begin].mode;
        s.theme = results[begin].theme;
        std::vector<double> times, floors, coins, gold, reward;
        int rewarded = 0, lucky = 0;
        for (size_t i = begin; i < end; ++i) {
            const PlayResult& r = results[i];
            ++s.runs;
            s.wins += r.success ? 1 : 0;
            s.timeouts += r.timedOut ? 1 : 0;
            times.push_back(r.time);
            floors.push_back(r.floor);
            coins.push_back(r.coins);
            gold.push_back(r.goldAfter - r.goldBefore);
            reward.push_back(r.reward.paid);
            rewarded += r.reward.base > 0 ? 1 : 0;
            lucky += r.reward.base > 0 && r.reward.lucky ? 1 : 0;
        }
        s.winRate = static_cast<double>(s.wins) / s.runs;
        s.medianTime = Median(times);
        s.p90Time = Percentile(times, 90.0);
        s.meanFloor = Mean(floors);
        s.meanCoins = Mean(coins);
        s.meanGold = Mean(gold);
        s.meanReward = Mean(reward);
        s.luckyShare = rewarded > 0 ? static_cast<double>(lucky) / rewarded : 0.0;
        out.push_back(s);
    }
    return out;
}

namespace {
std::string Fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}
// Rounded so that json and csv print the same figures as the table, without float noise.
double Round(double v, int digits) {
    // For 0.33333 and 4 digits: 3333.3 rounds to 3333, which gives 0.3333.
    double scale = 1.0;
    for (int i = 0; i < digits; ++i) scale *= 10.0;
    return std::round(v * scale) / scale;
}
}  // namespace

void WriteSimTable(std::ostream& out, const std::vector<StageSummary>& summaries, bool header) {
    char line[200];
    // The widths here and in the row format below must stay equal for the columns to line up.
    std::snprintf(line, sizeof line, "%5s  %-9s  %5s  %4s  %6s  %8s  %8s  %7s  %6s  %7s  %7s  %6s\n", "stage", "mode",
                  "theme", "runs", "win%", "median_s", "p90_s", "floors", "coins", "gold", "reward", "lucky%");
    // Written before the loop, which reuses the same buffer for the rows.
    if (header) out << line;
    for (const auto& s : summaries) {
        // The strings made by Fixed last until the end of this whole statement, so their c_str()
        // pointers hold for the call.
        std::snprintf(line, sizeof line, "%5d  %-9s  %5d  %4d  %6s  %8s  %8s  %7s  %6s  %7s  %7s  %6s\n", s.stage,
                      StageModeName(s.mode), s.theme, s.runs, Fixed(s.winRate * 100.0, 1).c_str(),
                      Fixed(s.medianTime, 2).c_str(), Fixed(s.p90Time, 2).c_str(), Fixed(s.meanFloor, 1).c_str(),
                      Fixed(s.meanCoins, 1).c_str(), Fixed(s.meanGold, 1).c_str(), Fixed(s.meanReward, 1).c_str(),
                      Fixed(s.luckyShare * 100.0, 1).c_str());
        out << line;
    }
}

void WriteSimJson(std::ostream& out, const std::vector<StageSummary>& summaries) {
    for (const auto& s : summaries) {
        // The ordered type prints keys in the order they are assigned. Each stage is an object on
        // its own line with no enclosing array, so lines can be appended stage by stage.
        nlohmann::ordered_json j;
        j["stage"] = s.stage;
        j["mode"] = StageModeName(s.mode);
        j["theme"] = s.theme;
        j["runs"] = s.runs;
        j["wins"] = s.wins;
        j["win_rate"] = Round(s.winRate, 4);
        j["median_time"] = Round(s.medianTime, 3);
        j["p90_time"] = Round(s.p90Time, 3);
        j["mean_floor"] = Round(s.meanFloor, 3);
        j["mean_coins"] = Round(s.meanCoins, 3);
        j["mean_gold"] = Round(s.meanGold, 3);
        j["timeouts"] = s.timeouts;
        j["mean_reward"] = Round(s.meanReward, 3);
        j["lucky_share"] = Round(s.luckyShare, 4);
        out << j.dump() << "\n";
    }
}

void WriteSimCsv(std::ostream& out, const std::vector<StageSummary>& summaries, bool header) {
    if (header)
        out << "stage,mode,theme,runs,wins,win_rate,median_time,p90_time,mean_floor,mean_coins,mean_gold,timeouts,"
               "mean_reward,lucky_share\n";
    // The values must follow the column order of the header above. Fixed keeps trailing zeros, so
    // a win rate of one half reads 0.5000 here and 0.5 in the JSON.
    for (const auto& s : summaries) {
        out << s.stage << ',' << StageModeName(s.mode) << ',' << s.theme << ',' << s.runs << ',' << s.wins << ','
            << Fixed(s.winRate, 4) << ',' << Fixed(s.medianTime, 3) << ',' << Fixed(s.p90Time, 3) << ','
            << Fixed(s.meanFloor, 3) << ',' << Fixed(s.meanCoins, 3) << ',' << Fixed(s.meanGold, 3) << ','
            << s.timeouts << ',' << Fixed(s.meanReward, 3) << ',' << Fixed(s.luckyShare, 4) << "\n";
    }
}

int RunSim(const SimOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err, bool progressBar) {
    const StageRange stages = o.stages ? *o.stages : StageRange{1, backend.stageCount()};
    const size_t total = static_cast<size_t>(stages.last - stages.first + 1) * static_cast<size_t>(o.runs);
    // Checked before anything is played or written; exactly kMaxSimRuns is still accepted.
    if (total > kMaxSimRuns) {
        err << "stairhop: sim: " << total << " runs asked for (stages x --runs); at most " << kMaxSimRuns
            << " in one go\n";
        return 2;
    }
    // Each stage's line is written once its runs are in, so memory stays flat whatever the
    // run count; a failure part-way leaves the lines of the stages already reported.
    long long timeouts = 0;
    bool headerDone = false;
    const auto report = [&](const StageSummary& s) {
        // Needs no lock of its own, because PlaySimStreaming calls report under its mutex.
        timeouts += s.timeouts;
        if (o.format == "json") {
            WriteSimJson(out, {s});
        } else if (o.format == "csv") {
            WriteSimCsv(out, {s}, !headerDone);
        } else {
            // Any format other than json and csv ends up as the table.
            WriteSimTable(out, {s}, !headerDone);
        }
        // The header goes out with the first stage reported, so a sim with no runs prints nothing
        // at all.
        headerDone = true;
    };
    try {
        // Lives inside the try block, so the bar is destroyed before the catch block or the
        // timeout note below writes to err.
        ProgressBar bar(err, "sim", total, progressBar);
        PlaySimStreaming(o, stages, backend, report, [&bar](size_t done, size_t) { bar.Update(done); });
    } catch (const std::exception& e) {
        err << "stairhop: sim: " << e.what() << "\n";
        return 1;
    }
    // Runs without a result are only mentioned; the exit code stays 0.
    if (timeouts > 0) err << "stairhop: sim: " << timeouts << " runs reached no result and count as lost\n";
    return 0;
}
