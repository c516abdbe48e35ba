// A stage frame's step and draw-list collection, without drawing: the figure the browser
// build's own measurement (tests/web/bench.js) is held against. Measure on two cores with
// `taskset -c 0,1`; the medians of the repetitions are the figure.
#include <benchmark/benchmark.h>

#include "app/commands/StageFrameProbe.h"

namespace {

void BM_StageStepAndCollect(benchmark::State& state) {
    // The warm-up the page uses (it lets the browser optimise the hot code first).
    StageFrameProbe probe(static_cast<int>(state.range(0)), 1200);
    for (auto _ : state) state.SetIterationTime(probe.Frame() / 1000.0);
    state.counters["ui_items"] = static_cast<double>(probe.list().ui.size());
}
BENCHMARK(BM_StageStepAndCollect)->Arg(1)->Arg(9)->UseManualTime()->Iterations(600)->Repetitions(5)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
