// Replays: how much faster than real time a recorded stage plays back headless (scene build
// and teardown included, on one core), what recording costs a frame, and how large a file
// grows per minute of play.
#include <benchmark/benchmark.h>

#include <string>

#include "app/commands/HeadlessStage.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayRecorder.h"
#include "bench/AllocCounter.h"

namespace {

const std::string kReplayDir = std::string(STAIRHOP_ASSET_DIR) + "/../tests/replays/";

// Each golden replay, played back from its stage's lobby to its result; "speedup" is the game
// time of its frames over the CPU time, "bytesPerMinute" the file's size per minute of play.
void BM_ReplayPlayback(benchmark::State& state, const char* name) {
    std::string error;
    const auto replay = LoadReplay(kReplayDir + name + ".replay", &error);
    if (!replay) {
        state.SkipWithError(error.c_str());
        return;
    }
    double gameSeconds = 0.0;
    for (auto _ : state) {
        std::string message;
        HeadlessStage game(ReplayRequest(*replay), &message);
        ReplayPlayer player(game, *replay);
        while (player.StepFrame()) {
        }
        if (!player.report().reproduced()) {
            state.SkipWithError("the replay did not reproduce");
            break;
        }
        gameSeconds += static_cast<double>(player.frame()) * HeadlessGame::kFrameDt;
    }
    const double minutes = static_cast<double>(replay->result.frames) * HeadlessGame::kFrameDt / 60.0;
    state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(WriteReplay(*replay).size());
    state.counters["bytesPerMinute"] = static_cast<double>(WriteReplay(*replay).size()) / minutes;
}
BENCHMARK_CAPTURE(BM_ReplayPlayback, chaser, "chaser-freeze")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayPlayback, shepherd, "shepherd-sheep")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayPlayback, race, "race-knockback")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayPlayback, electric, "electric-strike")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayPlayback, goldbonus, "goldbonus-coins")->Unit(benchmark::kMillisecond);

// A game that costs nothing, so that only the recorder's own work is timed.
class StillGame : public HeadlessGame {
public:
    const StageRules& Rules() const override { return rules_; }
    int Gold() const override { return 0; }
    void PressStart() override {}
    void Press(const Tap&) override {}
    void Step() override {}
    const GameView& View() override { return view_; }
    RunEnd Outcome() const override { return {}; }
    int CollectReward() override { return 0; }
    void ContinueToLobby() override {}
    void ExtendRoadTo(int) override {}
    std::vector<RoadFloorData> Floors() const override { return {}; }
    uint64_t StateHash() override { return 0; }

private:
    StageRules rules_;
    GameView view_;
};

// The recorder's work per frame in steady play: a step counted, a tap kept every sixth
// frame (a fast player), a checkpoint slot every 60 frames. "allocsPerFrame" counts heap
// allocations made per recorded frame.
void BM_RecordFrame(benchmark::State& state) {
    StillGame game;
    auto recorder = std::make_unique<ReplayRecorder>(game, 1);
    recorder->PressStart();
    const Tap tap{.right = true, .via = Tap::Via::ArrowKey};
    int64_t frames = 0;
    uint64_t setUp = 0;  // the allocations of the recorders begun below, which are not per frame
    const bench::AllocationScope allocations;
    for (auto _ : state) {
        if (recorder->frames() >= 36000) {
            // A ten-minute run's worth: begin another, outside the timing and the count.
            state.PauseTiming();
            const bench::AllocationScope begun;
            recorder = std::make_unique<ReplayRecorder>(game, 1);
            recorder->PressStart();
            setUp += begun.Count();
            state.ResumeTiming();
        }
        if (frames % 6 == 0) recorder->Press(tap);
        recorder->Step();
        benchmark::DoNotOptimize(recorder->View());
        ++frames;
    }
    state.counters["allocsPerFrame"] = benchmark::Counter(
        static_cast<double>(allocations.Count() - setUp) / static_cast<double>(frames ? frames : 1));
}
BENCHMARK(BM_RecordFrame);

// A checkpoint's hash of the real game in the middle of a Race (the mode with the most units).
void BM_CheckpointHash(benchmark::State& state) {
    std::string error;
    const auto replay = LoadReplay(kReplayDir + "race-knockback.replay", &error);
    if (!replay) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string message;
    HeadlessStage game(ReplayRequest(*replay), &message);
    ReplayPlayer player(game, *replay);
    while (player.frame() < replay->result.frames / 2 && player.StepFrame()) {
    }
    const bench::AllocationScope allocations;
    for (auto _ : state) benchmark::DoNotOptimize(game.StateHash());
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.Count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CheckpointHash);

}  // namespace
