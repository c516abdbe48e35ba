// Stage play: the cost of a frame of a running stage of each mode (the road side tapped as
// fast as the jumps allow, restarted from the lobby whenever a run ends), and the cost of one
// jump near floor 100 and near floor 10,000 of an endless Chaser road. Frames report their
// median and 99th percentile and the heap allocations made per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocCounter.h"
#include "data/TableAssets.h"
#include "stage/EnemyUnit.h"
#include "stage/ObstacleUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RoadUnit.h"
#include "tests/support/StageFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

void ReportPercentiles(benchmark::State& state, std::vector<double>& samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = samples.back();
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

constexpr int kMaxWarmRuns = 60;
constexpr int kCleanWarmRuns = 4;  // runs in a row that grew nothing

// Plays whole runs of one stage; a finished run goes back to the lobby and starts again.
void BM_StageFrame(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    StageFixture f({.stage = stage, .seed = 11});
    f.PressStart();
    // Warm every pool: whole runs until a few in a row play through without growing any (the pools
    // grow to the most tiles and obstacles ever shown at once, which varies from run to run).
    int warmRuns = 0;
    for (int clean = 0; clean < kCleanWarmRuns && warmRuns < kMaxWarmRuns; ++warmRuns) {
        bench::AllocationScope run;
        f.PlayPerfect(300.f);
        clean = run.Count() > 0 ? 0 : clean + 1;
        f.RunFor(1.f);
        f.ReturnToLobby(stage);
        f.PressStart();
    }
    std::vector<double> samples;
    samples.reserve(1 << 20);
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (f.Ended()) {
            state.PauseTiming();
            f.RunFor(1.f);
            f.ReturnToLobby(stage);
            f.PressStart();
            state.ResumeTiming();
        }
        bench::AllocationScope scope;
        const auto t0 = Clock::now();
        f.PerfectFrame();
        const auto t1 = Clock::now();
        allocations += scope.Count();
        if (samples.size() < samples.capacity()) samples.push_back(Micros(t1 - t0));
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["warm_runs"] = warmRuns;
    ReportPercentiles(state, samples);
}
BENCHMARK(BM_StageFrame)
    ->ArgName("stage")
    ->Arg(1)    // Chaser
    ->Arg(4)    // Shepherd
    ->Arg(9)    // Race
    ->Arg(15)   // Electric
    ->Arg(6)    // GoldBonus
    ->Arg(33)   // the largest race
    ->Unit(benchmark::kMicrosecond);

// An endless Chaser road: stage 1 with floors that never drop and the enemy parked far ahead.
const Vexor53::TableStageAsset& EndlessChaserAsset() {
    static const Vexor53::TableStageAsset asset = [] {
        Vexor53::TableStageAsset a = Vexor53::ShippedTableStageAsset();
        std::vector<Vexor53::TableStageJson> rows = a.GetDataArray();
        rows[0].DROP_START_DELAY = 1e9f;
        a.Build(rows);
        return a;
    }();
    return asset;
}

// Puts the player on `floor` with its band shown and the enemy parked 200 floors ahead.
void PlaceAt(StageFixture& f, int floor) {
    GameMainManager& m = f.main();
    m.GenerateNextRoadData(false, floor + 400);
    if (EnemyUnit* enemy = m.Enemy.get()) {
        enemy->Init(*m.FindRoadData(floor + 200));
        enemy->SetLock(true);
    }
    f.player()->Init(*m.FindRoadData(floor));
    f.player()->SetLock(false);
    m.OnJumpUnit(floor, false);
    f.Step(2);
}

void BM_JumpAtFloor(benchmark::State& state) {
    const int floor = static_cast<int>(state.range(0));
    StageFixture f({.stage = 1, .seed = 5, .scene = {.stageAsset = &EndlessChaserAsset()}});
    f.PressStart();
    f.TapRoad();  // starts the run
    PlaceAt(f, floor);
    const int framesPerJump = 10;
    for (int warm = 0; warm < 300; ++warm) {
        f.TapRoad();
        f.Step(framesPerJump - 1);
    }
    PlaceAt(f, floor);
    std::vector<double> samples;
    samples.reserve(1 << 20);
    uint64_t allocations = 0;
    int64_t jumps = 0;
    for (auto _ : state) {
        if (f.player()->CurrFloor >= floor + 100) {
            state.PauseTiming();
            PlaceAt(f, floor);
            state.ResumeTiming();
        }
        bench::AllocationScope scope;
        const auto t0 = Clock::now();
        f.TapRoad();
        const auto t1 = Clock::now();
        allocations += scope.Count();
        state.PauseTiming();
        f.Step(framesPerJump - 1);
        state.ResumeTiming();
        if (samples.size() < samples.capacity()) samples.push_back(Micros(t1 - t0));
        ++jumps;
    }
    state.counters["allocs_per_jump"] = static_cast<double>(allocations) / static_cast<double>(jumps);
    state.counters["tiles"] = f.main().CurrRoadUnitDict.Count();
    ReportPercentiles(state, samples);
}
BENCHMARK(BM_JumpAtFloor)->ArgName("floor")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
