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
#include <string>
#include <utility>
#include <vector>

#include "AllocCounter.h"
#include "app/commands/BotStage.h"
#include "app/commands/GameWindow.h"
#include "platform/World.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/SceneCollector.h"

namespace {

// Sums the CPU time of all threads in the process, so work the software rasteriser hands to worker
// threads is counted, while time spent waiting is not.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Rig {
    std::unique_ptr<BotStage> run;
    HeadlessStage* game = nullptr;
    GameWindow window;
    eng::desktop::SceneCollector collector;
    eng::desktop::DrawList list;

    bool Open(int stage, double playSeconds, benchmark::State& state, glm::ivec2 size = {1280, 720}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        run = std::make_unique<BotStage>(stage);
        game = &run->game();
        for (int i = 0; i < static_cast<int>(playSeconds * 60); ++i) Play();
        eng::desktop::WindowOptions o;
        o.size = size;
        o.hidden = true;
        o.vsync = false;
        std::string why;
        if (!window.Open(o, &why)) {
            state.SkipWithError(why.c_str());
            return false;
        }
        return true;
    }
    void Play() { run->Play(); }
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
    // Ten unmeasured draws let first-use work, such as filling buffers, happen outside the timing.
    for (int i = 0; i < 10; ++i) rig.Draw();
    eng::desktop::DrawStats stats;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        stats = rig.Draw();
        // The benchmark runs on manual time, so this CPU time is what gets reported for the
        // iteration, not wall time.
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
}
BENCHMARK(BM_DesktopBusyFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Process CPU of one frame at the default window size (540x960): the busiest stage in play
// (Electric: sparks on every charged floor) and the result screen after stage 1 (the reward
// roulette, its panels and captions over the road).
void BM_DesktopDefaultSizeFrame(benchmark::State& state) {
    Rig rig;
    const bool result = state.range(1) != 0;
    if (!rig.Open(static_cast<int>(state.range(0)), result ? 60.0 : 10.0, state, {540, 960})) return;
    // The result screen a few seconds in, its payout under way.
    for (int i = 0; result && i < 4 * 60; ++i) rig.game->Step();
    for (int i = 0; i < 10; ++i) rig.Draw();
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        rig.Draw();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["billboards"] = static_cast<double>(rig.list.billboards.size());
    state.counters["ui_items"] = static_cast<double>(rig.list.ui.size());
    state.counters["result_screen"] = rig.game->View().ended ? 1 : 0;
}
BENCHMARK(BM_DesktopDefaultSizeFrame)
    ->ArgNames({"stage", "result"})
    ->Args({15, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DesktopDrawCallsVsRoad(benchmark::State& state) {
    Rig rig;
    if (!rig.Open(2, 1.0, state)) return;
    rig.game->ExtendRoadTo(static_cast<int>(state.range(0)));
    // One step lets the game run a frame on the longer road before it is drawn; the loop then
    // redraws that unchanged world, so the counters depend on the road length alone.
    rig.game->Step();
    eng::desktop::DrawStats stats;
    for (auto _ : state) stats = rig.Draw();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["batches"] = static_cast<double>(rig.list.batches.size());
}
BENCHMARK(BM_DesktopDrawCallsVsRoad)->ArgName("floors")->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A race, and an electric stage through its strikes (the bolts come and go every few seconds).
// Only the frame's own thread is held to allocating nothing: the sprite worker decodes art
// the screens hold but do not show yet, beside the frames, and its allocations are reported
// apart ("allocs_beside") rather than as the frames'.
void BM_DesktopSteadyPlayAllocations(benchmark::State& state) {
    Rig rig;
    if (!rig.Open(static_cast<int>(state.range(0)), 2.0, state)) return;
    // Warm the pools, the glyph atlas and the buffers, past the frame where the renderer makes
    // the canvas's own programs (a compile allocates on the driver's side). Each frame is
    // followed by the work a session does between frames, as in the window.
    for (int i = 0; i < eng::desktop::GlRenderer::kSplitCanvasAfterFrames + 8; ++i) {
        rig.Play();
        rig.Draw();
        rig.window.renderer.BetweenFrames();
    }
    const uint64_t refreshesBefore = rig.collector.refreshes();
    uint64_t stepAllocations = 0, collectAllocations = 0, drawAllocations = 0, frames = 0;
    const bench::AllocationScope everyThread(bench::Counted::AllThreads);
    const bench::AllocationScope frameThread(bench::Counted::ThisThread);
    for (auto _ : state) {
        bench::AllocationScope step(bench::Counted::ThisThread);
        rig.Play();
        stepAllocations += step.Count();
        bench::AllocationScope collect(bench::Counted::ThisThread);
        rig.collector.Collect(rig.game->world(), {}, rig.list);
        collectAllocations += collect.Count();
        bench::AllocationScope draw(bench::Counted::ThisThread);
        const glm::ivec2 d = rig.window.window.drawableSize();
        rig.window.renderer.Draw(rig.list, d.x, d.y);
        glFinish();
        rig.window.renderer.BetweenFrames();
        drawAllocations += draw.Count();
        ++frames;
    }
    const double n = frames ? static_cast<double>(frames) : 1.0;
    state.counters["allocs_per_frame"] = static_cast<double>(stepAllocations + collectAllocations + drawAllocations) / n;
    state.counters["allocs_collect"] = static_cast<double>(collectAllocations) / n;
    state.counters["allocs_gl"] = static_cast<double>(drawAllocations) / n;
    state.counters["allocs_beside"] = static_cast<double>(everyThread.Count() - frameThread.Count()) / n;
    state.counters["hierarchy_changes"] = static_cast<double>(rig.collector.refreshes() - refreshesBefore);
}
BENCHMARK(BM_DesktopSteadyPlayAllocations)->ArgName("stage")->Arg(9)->Arg(15)->Iterations(900)->Unit(benchmark::kMillisecond);

// The front end alone (no GL) on a busy mid-stage frame: with nothing changed since the last
// frame (only transforms moved), after an object was switched off and on (what pools do
// all through play), and after an object moved to another parent.
void BM_SceneCollect(benchmark::State& state) {
    BotStage run(9);
    for (int i = 0; i < 4 * 60; ++i) run.Play();
    eng::World& world = run.game().world();
    eng::GameObject* toggled = world.CreateGameObject("Toggled");
    eng::GameObject* parents[2] = {world.CreateGameObject("ParentA"), world.CreateGameObject("ParentB")};
    eng::desktop::SceneCollector collector;
    eng::desktop::DrawList list;
    collector.Collect(world, {}, list);
    const int64_t change = state.range(0);
    int flip = 0;
    for (auto _ : state) {
        if (change == 1) {
            toggled->SetActive(false);
            toggled->SetActive(true);
        } else if (change == 2) {
            toggled->transform()->SetParent(parents[flip ^= 1]->transform(), false);
        }
        collector.Collect(world, {}, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["instances"] = static_cast<double>(list.instances.size());
    state.counters["ui_items"] = static_cast<double>(list.ui.size());
}
BENCHMARK(BM_SceneCollect)->ArgName("change")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The floor under every frame the game draws: a window of the given size cleared, one small
// triangle drawn and the frame presented, in process CPU time. A visible window on the
// display when there is one (as `stairhop play` draws under a virtual screen), offscreen
// otherwise. bench/window-frames.sh gives each stage's frame time as a multiple of it.
void BM_DesktopFloorFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::desktop::DesktopWindow window;
    eng::desktop::WindowOptions o;
    o.size = {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    o.vsync = false;
    std::string why;
    if (!window.Open(o, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string version = window.gles() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    const std::string vs = version + "void main() { vec2 p[3] = vec2[](vec2(-0.1, -0.1), vec2(0.1, -0.1), vec2(0.0, 0.1));"
                                     " gl_Position = vec4(p[gl_VertexID], 0.0, 1.0); }";
    const std::string fs = version + "layout(location = 0) out vec4 c; void main() { c = vec4(1.0, 0.5, 0.2, 1.0); }";
    const unsigned program = glCreateProgram();
    for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        const unsigned shader = glCreateShader(type);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        state.SkipWithError("the floor frame's program did not link");
        return;
    }
    unsigned vao = 0;
    glGenVertexArrays(1, &vao);
    const glm::ivec2 d = window.drawableSize();
    const auto frame = [&] {
        glViewport(0, 0, d.x, d.y);
        glClearColor(0.1f, 0.12f, 0.16f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        window.Swap();
        glFinish();
    };
    for (int i = 0; i < 10; ++i) frame();
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        frame();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}
BENCHMARK(BM_DesktopFloorFrame)->ArgNames({"w", "h"})->Args({540, 960})->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);

// Baking one glyph's outline and shadow into its atlas cell, at a big bold numeral's size
// at the base size: what each glyph adds to the start-up (and to text first shown later).
void BM_GlyphBake(benchmark::State& state) {
    constexpr int kW = 44, kH = 75, kPad = 3, kPadBottom = 5, kCellW = kW + 2 * kPad, kCellH = kH + kPad + kPadBottom;
    std::vector<float> coverage(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) coverage[y * kW + x] = (x / 6 + y / 9) % 2 ? 1.f : 0.25f;
    std::vector<uint8_t> cell(kCellW * kCellH * 2);
    for (auto _ : state) {
        eng::desktop::BakeGlyphCell(coverage.data(), kW, kH, kPad, kPad, kCellW, kCellH, cell.data(), kCellW * 2);
        benchmark::DoNotOptimize(cell.data());
    }
}
BENCHMARK(BM_GlyphBake)->Unit(benchmark::kMicrosecond);


}  // namespace
