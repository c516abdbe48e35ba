// How much faster than real time a stage plays headless: each iteration builds the scene,
// lets the perfect bot play one stage to the result and counts the game time it took. The
// "speedup" counter is game seconds per wall-clock second on one core.
#include <benchmark/benchmark.h>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessStage.h"
#include "app/commands/PlayLoop.h"

namespace {

void PlayStages(benchmark::State& state, BotKind kind) {
    const int stage = static_cast<int>(state.range(0));
    double gameSeconds = 0.0;
    int64_t frames = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        RunRequest request;
        request.stage = stage;
        request.seed = seed;
        std::string message;
        HeadlessStage game(request, &message);
        auto bot = MakeBot(kind, seed);
        PlayLimits limits;
        limits.collectReward = false;
        const PlayResult r = PlayToResult(game, *bot, seed, limits);
        frames += r.frames;
        gameSeconds += static_cast<double>(r.frames) * HeadlessGame::kFrameDt;
        ++seed;
    }
    state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_HeadlessStagePerfect(benchmark::State& state) { PlayStages(state, BotKind::Perfect); }
void BM_HeadlessStageHuman(benchmark::State& state) { PlayStages(state, BotKind::Human); }

// One stage of each mode: Chaser, Shepherd, GoldBonus, Race, Electric, and the longest Race.
BENCHMARK(BM_HeadlessStagePerfect)->Arg(1)->Arg(4)->Arg(6)->Arg(9)->Arg(15)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessStageHuman)->Arg(1)->Arg(8)->Arg(34)->Unit(benchmark::kMillisecond);

}  // namespace
