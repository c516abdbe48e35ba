// One frame of a busy world: 200 objects with behaviours, 100 running tweens and 50
// trigger volumes (10 moving bodies among 40 still volumes).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace {

// Gives every object a small Update of its own, so the frame includes the cost of 200 behaviour
// calls.
struct Spinner : eng::Behaviour {
    float angle = 0;
    void Update() override { angle += world().time().deltaTime; }
};

struct Listener : eng::Behaviour {
    int enters = 0;
    void OnTriggerEnter(eng::Collider&) override { ++enters; }
};

void BuildBusyWorld(eng::World& world) {
    for (int i = 0; i < 200; ++i) {
        auto* go = world.CreateGameObject("object");
        // Places the objects on a grid of 20 columns and 10 rows, one unit apart: object 45 stands
        // at x 5, z 2.
        go->transform()->setPosition({static_cast<float>(i % 20), 0.f, static_cast<float>(i / 20)});
        go->AddComponent<Spinner>();
        if (i < 100) {
            // Endless yoyo loops keep all 100 tweens alive however long the run is. Durations step
            // from 0.5 to 1.49 seconds, so they do not all turn round in the same frame.
            eng::LocalMove(go->transform(), go->transform()->localPosition() + glm::vec3(0, 1, 0), 0.5f + 0.01f * i)
                .SetLoops(-1, eng::LoopType::Yoyo);
        }
        if (i % 4 == 0) {
            go->AddComponent<eng::BoxCollider>()->size = glm::vec3(0.8f);
            go->AddComponent<Listener>();
            // Multiples of 20 are also multiples of 4, so each of these ten bodies already has a
            // collider.
            if (i % 20 == 0) go->AddComponent<eng::Rigidbody>();
        }
    }
}

void BM_BusyFrame(benchmark::State& state) {
    eng::World world;
    BuildBusyWorld(world);
    world.RunFrames(120, 1.f / 60.f);  // warm every pool and list
    // Opened after the warm-up, so allocations from building the world and filling the pools are
    // left out.
    bench::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        world.Step(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
