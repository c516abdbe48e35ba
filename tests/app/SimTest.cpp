/*
 * Checks the batch simulator from its worker pool up to its printed reports, with a fake game
 * standing in for real stages. Jobs run in parallel, each with a seed made from the base seed,
 * stage and run number, and their results are gathered into one summary per stage. The main rule
 * is that the same options give the same report, whatever the number of workers or the way the
 * results are gathered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/commands/ParallelRuns.h"
#include "app/commands/SimCommand.h"
#include "app/commands/Stats.h"
#include "tests/app/FakeGame.h"

namespace {

TEST(ParallelRuns, RunsEveryIndexOnceWhateverTheWorkerCount) {
    // Zero workers is a valid request too and must still run all 500 jobs.
    for (int workers : {1, 2, 7, 0}) {
        // The counters are atomic so that an index handed to two workers by mistake shows as 2 and
        // is not lost in a race.
        std::vector<std::atomic<int>> hits(500);
        size_t lastProgress = 0;
        // The progress callback writes a plain variable, so the test depends on it not being
        // called from two threads at once. Its last call must report the full count.
        RunParallel(hits.size(), workers, [&](size_t i) { ++hits[i]; }, [&](size_t done) { lastProgress = done; });
        for (auto& h : hits) ASSERT_EQ(h.load(), 1) << workers << " workers";
        EXPECT_EQ(lastProgress, hits.size());
    }
    // With no jobs the callback must not run at all, and the call must return.
    RunParallel(0, 4, [](size_t) { FAIL() << "no job to run"; });
}

TEST(ParallelRuns, AFailingJobStopsTheRestAndItsErrorReachesTheCaller) {
    std::atomic<int> ran{0};
    EXPECT_THROW(RunParallel(10000, 4,
                             [&](size_t i) {
                                 // Counted before the throw, so the failing job is included.
                                 ++ran;
                                 if (i == 3) throw std::runtime_error("run 3 broke");
                                 // Each other job takes a moment, as a run does: on a busy machine
                                 // the others would otherwise finish all before run 3 is scheduled.
                                 std::this_thread::sleep_for(std::chrono::microseconds(200));
                             }),
                 std::runtime_error);
    // How many jobs ran depends on timing, so only a full run is ruled out.
    EXPECT_LT(ran.load(), 10000);
}

SimOptions Options(int runs, int jobs) {
    SimOptions o;
    o.stages = StageRange{1, 10};
    o.runs = runs;
    o.jobs = jobs;
    o.seed = 42;
    return o;
}

TEST(Sim, TheReportIsTheSameWhateverTheNumberOfWorkers) {
    const GameBackend backend = fake::Backend(5);
    // The fake game has 5 stages while the options ask for 10, so the comparison covers wrapped
    // stages as well.
    std::string reports[3];
    const int jobs[3] = {1, 3, 8};
    for (int i = 0; i < 3; ++i) {
        std::ostringstream out, err;
        SimOptions o = Options(12, jobs[i]);
        o.format = "json";
        ASSERT_EQ(RunSim(o, backend, out, err, false), 0);
        EXPECT_EQ(err.str(), "") << "no progress bar unless stderr is a terminal";
        reports[i] = out.str();
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(reports[0], reports[2]);

    std::ostringstream other, err;
    SimOptions o = Options(12, 2);
    o.format = "json";
    // Guards against a report that ignores the runs: such a report would pass the equality checks
    // above.
    o.seed = 43;
    RunSim(o, backend, other, err, false);
    EXPECT_NE(other.str(), reports[0]) << "the seed matters";
}

TEST(Sim, RunsOfAStageGetTheirOwnSeedsAndStagesPastTheTableWrap) {
    std::set<uint64_t> seeds;
    for (int s = 1; s <= 30; ++s)
        for (int r = 0; r < 100; ++r) seeds.insert(SimRunSeed(1, s, r));
    // 30 stages times 100 runs give 3000 different seeds, so no two runs in that range repeat each
    // other.
    EXPECT_EQ(seeds.size(), 3000u);
    EXPECT_EQ(SimRunSeed(1, 3, 4), SimRunSeed(1, 3, 4));
    EXPECT_NE(SimRunSeed(1, 3, 4), SimRunSeed(2, 3, 4));

    SimOptions o = Options(3, 2);
    o.stages = StageRange{4, 7};  // the stand-in has 5 stages: 6 and 7 play as 1 and 2
    const auto results = PlaySimRuns(o, *o.stages, fake::Backend(5));
    ASSERT_EQ(results.size(), 12u);
    EXPECT_EQ(results[0].stage, 4);
    EXPECT_EQ(results[11].stage, 7);
    // Results come in stage order with 3 runs each, whichever worker finished first: stage 4 fills
    // places 0 to 2, stage 5 places 3 to 5, stage 6 starts at 6 and stage 7 at 9.
    EXPECT_EQ(results[6].mode, eStageMode::Chaser);  // stage 6 = row 1
    EXPECT_EQ(results[9].mode, eStageMode::Shepherd);
}

TEST(Sim, SummariesCountWinsAndTakeMediansAndMeansPerStage) {
    std::vector<PlayResult> results(6);
    const double times[6] = {10, 30, 20, 5, 5, 5};
    for (int i = 0; i < 6; ++i) {
        results[i].stage = i < 3 ? 2 : 3;
        results[i].mode = i < 3 ? eStageMode::Shepherd : eStageMode::Race;
        results[i].theme = 1;
        results[i].time = times[i];
        results[i].success = i == 0 || i == 5;
        results[i].floor = 10 * (i + 1);
        results[i].coins = i;
        results[i].goldBefore = 100;
        results[i].goldAfter = 100 + 10 * i;
    }
    // The 3 is the number of runs per stage, so six results make two summaries.
    const auto s = Summarize(results, 3);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].stage, 2);
    EXPECT_EQ(s[0].runs, 3);
    EXPECT_EQ(s[0].wins, 1);
    EXPECT_DOUBLE_EQ(s[0].winRate, 1.0 / 3);
    EXPECT_DOUBLE_EQ(s[0].medianTime, 20);
    // Sorted, the times are 10, 20 and 30. The 90th percentile lies at position 0.9 * 2 = 1.8,
    // which is 20 plus 0.8 of the step to 30, giving 28.
    EXPECT_DOUBLE_EQ(s[0].p90Time, 28);
    EXPECT_DOUBLE_EQ(s[0].meanFloor, 20);
    EXPECT_DOUBLE_EQ(s[0].meanCoins, 1);
    // Gold is averaged as the gain of each run, not as the balance: 0, 10 and 20 here, and 30, 40
    // and 50 for the next stage.
    EXPECT_DOUBLE_EQ(s[0].meanGold, 10);
    EXPECT_EQ(s[1].mode, eStageMode::Race);
    EXPECT_DOUBLE_EQ(s[1].meanGold, 40);
}

TEST(Sim, TableJsonAndCsvCarryTheSameFigures) {
    StageSummary s;
    s.stage = 12;
    s.mode = eStageMode::GoldBonus;
    s.theme = 3;
    s.runs = 4;
    s.wins = 3;
    s.winRate = 0.75;
    // Three decimals, so the rounding of each format shows: the CSV keeps 21.126 and the table
    // prints 21.13.
    s.medianTime = 21.126;
    s.p90Time = 30.5;
    s.meanFloor = 44.25;
    s.meanCoins = 40;
    s.meanGold = 200;
    s.meanReward = 150.5;
    s.luckyShare = 0.25;

    std::ostringstream table, json, csv;
    WriteSimTable(table, {s});
    WriteSimJson(json, {s});
    WriteSimCsv(csv, {s});

    // One summary is written as a bare object, not as an array with one element.
    const auto j = nlohmann::json::parse(json.str());
    EXPECT_EQ(j["stage"], 12);
    EXPECT_EQ(j["mode"], "GoldBonus");
    EXPECT_EQ(j["theme"], 3);
    EXPECT_EQ(j["runs"], 4);
    EXPECT_DOUBLE_EQ(j["win_rate"].get<double>(), 0.75);
    EXPECT_DOUBLE_EQ(j["median_time"].get<double>(), 21.126);
    EXPECT_DOUBLE_EQ(j["p90_time"].get<double>(), 30.5);
    EXPECT_DOUBLE_EQ(j["mean_floor"].get<double>(), 44.25);
    EXPECT_DOUBLE_EQ(j["mean_gold"].get<double>(), 200);
    EXPECT_DOUBLE_EQ(j["mean_reward"].get<double>(), 150.5);
    EXPECT_DOUBLE_EQ(j["lucky_share"].get<double>(), 0.25);

    std::istringstream lines(csv.str());
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_EQ(header, "stage,mode,theme,runs,wins,win_rate,median_time,p90_time,mean_floor,mean_coins,mean_gold,timeouts,mean_reward,lucky_share");
    // The two shares have four decimals and the means and times three, while counts are whole
    // numbers. The fixed text protects scripts that read the columns by position.
    EXPECT_EQ(row, "12,GoldBonus,3,4,3,0.7500,21.126,30.500,44.250,40.000,200.000,0,150.500,0.2500");

    EXPECT_NE(table.str().find("stage"), std::string::npos);
    EXPECT_NE(table.str().find("GoldBonus"), std::string::npos);
    // The table shows shares as percentages, so 0.75 appears as 75.0 and the lucky share of 0.25
    // as 25.0.
    EXPECT_NE(table.str().find("75.0"), std::string::npos);
    EXPECT_NE(table.str().find("21.13"), std::string::npos);
    EXPECT_NE(table.str().find("150.5"), std::string::npos);
    EXPECT_NE(table.str().find("25.0"), std::string::npos);
}

}  // namespace

namespace {

// The report written stage by stage from running aggregates must equal the one made from
// every result held at once, in every format, whatever the number of workers.
TEST(Sim, StreamedReportEqualsTheOneFromAllResults) {
    const GameBackend backend = fake::Backend(5);
    for (const char* format : {"table", "json", "csv"}) {
        // 37 runs for each of the stages 2 to 9 make 296 runs, enough for six workers to finish
        // them out of order.
        SimOptions o = Options(37, 1);
        o.stages = StageRange{2, 9};
        o.format = format;
        // Made once with a single worker, as the fixed reference for both worker counts below.
        const auto summaries = Summarize(PlaySimRuns(o, *o.stages, backend), o.runs);
        std::ostringstream expected;
        if (o.format == "json") WriteSimJson(expected, summaries);
        if (o.format == "csv") WriteSimCsv(expected, summaries);
        if (o.format == "table") WriteSimTable(expected, summaries);
        for (int jobs : {1, 6}) {
            o.jobs = jobs;
            std::ostringstream out, err;
            ASSERT_EQ(RunSim(o, backend, out, err, false), 0);
            EXPECT_EQ(out.str(), expected.str()) << format << ", " << jobs << " workers";
        }
    }
}

TEST(Sim, AggregatePercentilesMatchSortingEveryTime) {
    // Repeated times, out of order, odd and even counts.
    const std::vector<std::vector<double>> samples = {
        {5}, {3, 1}, {10, 30, 20}, {4, 4, 4, 1, 9, 9, 2}, {0.25, 7.5, 7.5, 7.5, 0.001, 12, 3, 3}};
    for (const auto& times : samples) {
        // Fed one result at a time, as in a streamed run, while Median and Percentile get the
        // whole list. For {3, 1} both ways must give a median of 2 and a 90th percentile of 1 +
        // 0.9 * 2 = 2.8.
        StageAggregate a;
        for (double t : times) {
            PlayResult r;
            r.time = t;
            a.Add(r);
        }
        const StageSummary s = a.Summary();
        EXPECT_DOUBLE_EQ(s.medianTime, Median(times)) << times.size() << " times";
        EXPECT_DOUBLE_EQ(s.p90Time, Percentile(times, 90.0)) << times.size() << " times";
    }
}

}  // namespace
