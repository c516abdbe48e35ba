// Tween manager throughput at a load far beyond the game's (it runs tens of tweens):
// starting and finishing 64k float tweens, and one frame of 64k running ones.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocCounter.h"
#include "platform/tween/TweenManager.h"

namespace {

constexpr int kTweens = 64 * 1024;

void StartFloats(eng::TweenManager& tweens, std::vector<float>& values, float duration, int loops, int* done) {
    for (float& v : values) {
        float* p = &v;
        auto t = tweens.ToFloat([p] { return *p; }, [p](float x) { *p = x; }, 1.f, duration).SetLoops(loops);
        if (done) t.OnComplete([done] { ++*done; });
    }
}

void StartFloatTargets(eng::TweenManager& tweens, std::vector<float>& values, float duration, int loops) {
    for (float& v : values) tweens.ToFloat(&v, 1.f, duration).SetLoops(loops);
}

// Start 64k tweens with completion steps and finish them all in one Update.
void BM_StartAndComplete64k(benchmark::State& state) {
    eng::TweenManager tweens;
    std::vector<float> values(kTweens, 0.f);
    int done = 0;
    StartFloats(tweens, values, 0.1f, 1, &done);  // grow the pool once
    tweens.Update(1.f, 1.f);
    const bench::AllocationScope allocations;
    for (auto _ : state) {
        StartFloats(tweens, values, 0.1f, 1, &done);
        tweens.Update(1.f, 1.f);
    }
    state.counters["allocs_per_round"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(values.data());
    if (done != kTweens * (static_cast<int>(state.iterations()) + 1)) state.SkipWithError("completions missing");
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_StartAndComplete64k)->Unit(benchmark::kMillisecond);

// One frame of 64k running (endless) tweens with the default ease, started by `start`.
template <class Start>
void Update64kRunning(benchmark::State& state, Start start) {
    eng::TweenManager tweens;
    std::vector<float> values(kTweens, 0.f);
    start(tweens, values);
    tweens.Update(1.f / 60.f, 1.f / 60.f);
    const bench::AllocationScope allocations;
    for (auto _ : state) {
        tweens.Update(1.f / 60.f, 1.f / 60.f);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_update"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    if (tweens.activeCount() != kTweens) state.SkipWithError("tweens finished");
    if (values[0] <= 0.f || values[0] >= 1.f) state.SkipWithError("values not written");
    state.SetItemsProcessed(state.iterations() * kTweens);
}

// Getter and setter tweens.
void BM_Update64kRunning(benchmark::State& state) {
    Update64kRunning(state, [](eng::TweenManager& tweens, std::vector<float>& values) {
        StartFloats(tweens, values, 1.f, -1, nullptr);
    });
}
BENCHMARK(BM_Update64kRunning)->Unit(benchmark::kMillisecond);

// Plain float tweens, which the manager writes in place.
void BM_Update64kRunningFloatTargets(benchmark::State& state) {
    Update64kRunning(state, [](eng::TweenManager& tweens, std::vector<float>& values) {
        StartFloatTargets(tweens, values, 1.f, -1);
    });
}
BENCHMARK(BM_Update64kRunningFloatTargets)->Unit(benchmark::kMillisecond);

}  // namespace
