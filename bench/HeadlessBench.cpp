// How much faster than real time a stage plays headless: each iteration builds the scene,
// lets a bot play one stage from the lobby's start control to the result and through the
// result screen until its reward is paid, and tears the world down. The "speedup" counter
// is the game time those frames simulate divided by the CPU time of the whole iteration
// (scene build and teardown included) on one core; the one lobby-entry frame is not counted.
#include <benchmark/benchmark.h>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessStage.h"
#include "app/commands/PlayLoop.h"

namespace {

void PlayStages(benchmark::State& state, BotKind kind) {
    const int stage = static_cast<int>(state.range(0));
    double gameSeconds = 0.0;
    int64_t frames = 0;
    int64_t resultFrames = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        RunRequest request;
        request.stage = stage;
        request.seed = seed;
        std::string message;
        HeadlessStage game(request, &message);
        auto bot = MakeBot(kind, seed);
        PlayLimits limits;
        limits.collectReward = false;  // taken below, so that its frames can be counted
        const PlayResult r = PlayToResult(game, *bot, seed, limits);
        if (r.timedOut) {
            state.SkipWithError("the stage did not reach its result");
            break;
        }
        const int onResult = game.CollectReward();
        frames += r.frames;
        resultFrames += onResult;
        gameSeconds += static_cast<double>(r.frames + onResult) * HeadlessGame::kFrameDt;
        ++seed;
    }
    state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["resultFrames"] =
        benchmark::Counter(static_cast<double>(resultFrames), benchmark::Counter::kAvgIterations);
}

void BM_HeadlessStagePerfect(benchmark::State& state) { PlayStages(state, BotKind::Perfect); }
void BM_HeadlessStageHuman(benchmark::State& state) { PlayStages(state, BotKind::Human); }

// One stage of each mode: Chaser, Shepherd, GoldBonus, Race, Electric, and the longest Race.
BENCHMARK(BM_HeadlessStagePerfect)->Arg(1)->Arg(4)->Arg(6)->Arg(9)->Arg(15)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessStageHuman)->Arg(1)->Arg(8)->Arg(34)->Unit(benchmark::kMillisecond);

}  // namespace
