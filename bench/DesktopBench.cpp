// The desktop renderer under Mesa's software GL with SDL's offscreen driver: a busy
// mid-stage frame at 1280x720, draw calls against the road's length, and heap
// allocations per frame in steady play with drawing. Measure on two cores with
// `taskset -c 0,1`.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "AllocCounter.h"
#include "app/bots/Bot.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "platform/desktop/SceneCollector.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Rig {
    std::unique_ptr<HeadlessStage> game;
    std::unique_ptr<Bot> bot;
    GameWindow window;
    eng::desktop::SceneCollector collector;
    eng::desktop::DrawList list;

    bool Open(int stage, double playSeconds, benchmark::State& state) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        RunRequest r;
        r.stage = stage;
        std::string message;
        game = std::make_unique<HeadlessStage>(r, &message);
        bot = MakeBot(BotKind::Perfect, 1);
        game->PressStart();
        for (int i = 0; i < static_cast<int>(playSeconds * 60); ++i) Play();
        eng::desktop::WindowOptions o;
        o.size = {1280, 720};
        o.hidden = true;
        o.vsync = false;
        std::string why;
        if (!window.Open(o, &why)) {
            state.SkipWithError(why.c_str());
            return false;
        }
        return true;
    }
    void Play() {
        if (game->View().ended) return;
        if (auto tap = bot->OnFrame(game->View(), HeadlessGame::kFrameDt)) game->Press(*tap);
        game->Step();
    }
    eng::desktop::DrawStats Draw() {
        collector.Collect(game->world(), {}, list);
        const glm::ivec2 d = window.window.drawableSize();
        eng::desktop::DrawStats s = window.renderer.Draw(list, d.x, d.y);
        glFinish();  // the software rasteriser's work is part of the frame
        return s;
    }
};

void BM_DesktopBusyFrame(benchmark::State& state) {
    Rig rig;
    // A race: racers, coins and dust on a long stretch of road.
    if (!rig.Open(9, 4.0, state)) return;
    for (int i = 0; i < 10; ++i) rig.Draw();
    eng::desktop::DrawStats stats;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        stats = rig.Draw();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
}
BENCHMARK(BM_DesktopBusyFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DesktopDrawCallsVsRoad(benchmark::State& state) {
    Rig rig;
    if (!rig.Open(2, 1.0, state)) return;
    rig.game->ExtendRoadTo(static_cast<int>(state.range(0)));
    rig.game->Step();
    eng::desktop::DrawStats stats;
    for (auto _ : state) stats = rig.Draw();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["batches"] = static_cast<double>(rig.list.batches.size());
}
BENCHMARK(BM_DesktopDrawCallsVsRoad)->ArgName("floors")->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A race, and an electric stage through its strikes (the bolts come and go every few seconds).
void BM_DesktopSteadyPlayAllocations(benchmark::State& state) {
    Rig rig;
    if (!rig.Open(static_cast<int>(state.range(0)), 2.0, state)) return;
    // Warm the pools, the glyph atlas and the buffers.
    for (int i = 0; i < 120; ++i) {
        rig.Play();
        rig.Draw();
    }
    const uint64_t refreshesBefore = rig.collector.refreshes();
    uint64_t stepAllocations = 0, collectAllocations = 0, drawAllocations = 0, frames = 0;
    for (auto _ : state) {
        bench::AllocationScope step;
        rig.Play();
        stepAllocations += step.Count();
        bench::AllocationScope collect;
        rig.collector.Collect(rig.game->world(), {}, rig.list);
        collectAllocations += collect.Count();
        bench::AllocationScope draw;
        const glm::ivec2 d = rig.window.window.drawableSize();
        rig.window.renderer.Draw(rig.list, d.x, d.y);
        glFinish();
        drawAllocations += draw.Count();
        ++frames;
    }
    const double n = frames ? static_cast<double>(frames) : 1.0;
    state.counters["allocs_per_frame"] = static_cast<double>(stepAllocations + collectAllocations + drawAllocations) / n;
    state.counters["allocs_collect"] = static_cast<double>(collectAllocations) / n;
    state.counters["allocs_gl"] = static_cast<double>(drawAllocations) / n;
    state.counters["hierarchy_changes"] = static_cast<double>(rig.collector.refreshes() - refreshesBefore);
}
BENCHMARK(BM_DesktopSteadyPlayAllocations)->ArgName("stage")->Arg(9)->Arg(15)->Iterations(900)->Unit(benchmark::kMillisecond);

}  // namespace
