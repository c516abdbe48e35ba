// The desktop sound backend following a playing stage: the cost of one Sync per frame (all
// 63 sources of the bank, jumps, coins and music restarting as the run goes) and the heap
// allocations it makes once every source has been met. Runs on SDL's dummy audio driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "AllocCounter.h"
#include "platform/desktop/audio/AudioOutput.h"
#include "tests/support/StageFixture.h"

namespace {

void BM_AudioSync(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    StageFixture f({.stage = 6, .seed = 5});  // GoldBonus: a coin sound on every floor
    eng::desktop::AudioOutput out;
    std::string why;
    if (!out.Open(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    f.PressStart();
    for (int i = 0; i < 120; ++i) {
        f.PerfectFrame();
        out.Sync(f.world());
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (f.Ended()) {
            f.RunFor(1.f);
            f.ReturnToLobby(6);
            f.PressStart();
        }
        f.PerfectFrame();
        state.ResumeTiming();
        bench::AllocationScope scope;
        out.Sync(f.world());
        allocations += scope.Count();
        ++frames;
    }
    state.counters["allocs_per_sync"] = static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, frames));
    out.Close();
}
BENCHMARK(BM_AudioSync)->Unit(benchmark::kMicrosecond);

void BM_AudioOpen(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        eng::desktop::AudioOutput out;
        std::string why;
        if (!out.Open(&why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        out.Close();
    }
}
BENCHMARK(BM_AudioOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
