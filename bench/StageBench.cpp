// Stage play: the cost of a frame of a running stage of each mode (the road side tapped as
// fast as the jumps allow, restarted from the lobby whenever a run ends), and the cost of one
// jump near floor 100, 10,000 and 1,000,000 of an endless Chaser road, and the memory held
// while climbing that road. Frames report their median and 99th percentile and the heap
// allocations made per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "data/TableAssets.h"
#include "stage/EnemyUnit.h"
#include "stage/GameConfig.h"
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
constexpr int kPlaceStep = 200;  // floors per step when placing the units far up the road
// Frames after each step: the tiles left behind finish dropping and go back to their pool.
constexpr int kFramesPerPlaceStep = static_cast<int>(GameConfig::RoadDisappearDuration * 60.f) + 2;
constexpr int kJumpsPerPlacing = 1000;  // jumps measured before the player is placed again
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

// Puts the player on `floor` with its band shown and the enemy parked 200 floors ahead. The
// road is generated and the units placed in steps of a band, so the stage follows them as
// it follows a climb (floors behind are dropped and forgotten on the way).
void PlaceAt(StageFixture& f, int floor) {
    GameMainManager& m = f.main();
    const int from = f.player() ? f.player()->CurrFloor : 0;
    for (int at = std::min(from + kPlaceStep, floor);; at = std::min(at + kPlaceStep, floor)) {
        m.GenerateNextRoadData(false, at + 400);
        if (EnemyUnit* enemy = m.Enemy.get()) {
            enemy->Init(*m.FindRoadData(at + 200));
            enemy->SetLock(true);
        }
        f.player()->Init(*m.FindRoadData(at));
        m.OnJumpUnit(at, false);
        if (at == floor) break;
        f.Step(kFramesPerPlaceStep);
    }
    f.player()->SetLock(false);
    f.Step(2);
}

// A fresh run of the endless road with the player placed on `floor`. Going back down is a
// new run: the stage forgets the road records far below its units.
void StartAt(StageFixture& f, int floor) {
    f.ReturnToLobby(1);
    f.PressStart();
    f.TapRoad();  // starts the run
    PlaceAt(f, floor);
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
    StartAt(f, floor);
    std::vector<double> samples;
    samples.reserve(1 << 20);
    uint64_t allocations = 0;
    int64_t jumps = 0;
    for (auto _ : state) {
        if (f.player()->CurrFloor >= floor + kJumpsPerPlacing) {
            state.PauseTiming();
            StartAt(f, floor);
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
BENCHMARK(BM_JumpAtFloor)
    ->ArgName("floor")
    ->Arg(100)
    ->Arg(10000)
    ->Arg(1000000)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// Resident memory of the process in KiB (Linux), or -1 where it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Climbs an endless Chaser road from floor 10,000 to floor 1,000,000: every floor is
// generated and the units follow it up, with real jumps at each of a few checkpoints. The
// resident memory at the checkpoints must stay flat.
void BM_EndlessRoadMemory(benchmark::State& state) {
    for (auto _ : state) {
        StageFixture f({.stage = 1, .seed = 5, .scene = {.stageAsset = &EndlessChaserAsset()}});
        f.PressStart();
        f.TapRoad();
        auto jumpsAt = [&](int floor) {
            PlaceAt(f, floor);
            for (int jump = 0; jump < 50; ++jump) {
                f.TapRoad();
                f.Step(9);
            }
        };
        jumpsAt(10000);
        const long atStart = ResidentKiB();
        long most = atStart;
        for (int floor = 100000; floor <= 1000000; floor += 100000) {
            jumpsAt(floor);
            most = std::max(most, ResidentKiB());
        }
        state.counters["rss_10k_kib"] = static_cast<double>(atStart);
        state.counters["rss_growth_kib"] = static_cast<double>(most - atStart);
        state.counters["data_floors"] = f.main().CurrRoadDataDict.Count();
        state.counters["data_window"] = f.main().CurrRoadDataDict.Capacity();
        state.counters["tiles"] = f.main().CurrRoadUnitDict.Count();
        state.counters["floor"] = f.player()->CurrFloor;
    }
}
BENCHMARK(BM_EndlessRoadMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
