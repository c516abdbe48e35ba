/*
 * Runs coroutines and delayed calls on behaviours and checks when they resume and what ends them.
 * Starting a coroutine runs it at once to its first co_await; later frames of the World count down
 * the wait and resume it. Owner writes to its log around the waits, so the log shows how far a
 * routine got.
 */
#include <gtest/gtest.h>

#include "platform/Routine.h"
#include "platform/World.h"

namespace {

struct Owner : eng::Behaviour {
    std::vector<std::string> log;
    eng::WaitForSeconds wait{1.5f};
    // name is kept as a pointer across the wait, so the text must live until the routine ends; the
    // string literals passed here do.
    eng::Routine Recycle(const char* name) {
        log.push_back(std::string(name) + ".begin");
        co_await wait;
        log.push_back(std::string(name) + ".end");
    }
    eng::Routine Realtime() {
        co_await eng::WaitForSecondsRealtime{0.5f};
        log.push_back("realtime");
    }
};

TEST(Routines, RunToFirstWaitThenResumeOnScaledTime) {
    eng::World world;
    auto* o = world.CreateGameObject("o")->AddComponent<Owner>();
    o->StartCoroutine(o->Recycle("a"));
    EXPECT_EQ(o->log, (std::vector<std::string>{"a.begin"}));
    world.RunFrames(7, 0.2f);  // 1.4 s
    EXPECT_EQ(o->log.size(), 1u);
    // The eighth frame brings the total to 1.6 s, past the 1.5 s wait.
    world.Step(0.2f);
    EXPECT_EQ(o->log.back(), "a.end");
}

TEST(Routines, TimeScaleZeroHoldsScaledWaitsButNotRealtimeOnes) {
    eng::World world;
    auto* o = world.CreateGameObject("o")->AddComponent<Owner>();
    o->StartCoroutine(o->Recycle("a"));
    o->StartCoroutine(o->Realtime());
    world.time().timeScale = 0.f;
    world.RunFrames(20, 0.1f);
    EXPECT_EQ(o->log, (std::vector<std::string>{"a.begin", "realtime"}));
    // The 2 s spent at scale zero counted for nothing, so the wait still needs its full 1.5 s; 16
    // frames give 1.6 s.
    world.time().timeScale = 1.f;
    world.RunFrames(16, 0.1f);
    EXPECT_EQ(o->log.back(), "a.end");
}

TEST(Routines, StopWhenOwnerIsDeactivatedOrDestroyedButNotWhenDisabled) {
    eng::World world;
    auto* disabled = world.CreateGameObject("d")->AddComponent<Owner>();
    auto* deactivated = world.CreateGameObject("x")->AddComponent<Owner>();
    auto* destroyed = world.CreateGameObject("y")->AddComponent<Owner>();
    for (Owner* o : {disabled, deactivated, destroyed}) o->StartCoroutine(o->Recycle("r"));
    disabled->setEnabled(false);
    deactivated->gameObject()->SetActive(false);
    world.DestroyImmediate(destroyed->gameObject());
    world.RunFrames(10, 0.2f);
    // Two more seconds of activity would let a merely paused routine finish, so a log still ending
    // in r.begin shows that it was dropped.
    deactivated->gameObject()->SetActive(true);
    world.RunFrames(10, 0.2f);
    EXPECT_EQ(disabled->log.back(), "r.end");
    EXPECT_EQ(deactivated->log.back(), "r.begin");
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST(DelayedCalls, FireOnceOnScaledTimeAndStopWithTheirOwner) {
    eng::World world;
    auto* o = world.CreateGameObject("o")->AddComponent<Owner>();
    auto* gone = world.CreateGameObject("g")->AddComponent<Owner>();
    int calls = 0, goneCalls = 0;
    o->Invoke([&] { ++calls; }, 1.0f);
    gone->Invoke([&] { ++goneCalls; }, 1.0f);
    o->gameObject()->SetActive(false);  // delayed calls survive deactivation
    world.DestroyImmediate(gone->gameObject());
    world.RunFrames(4, 0.2f);
    EXPECT_EQ(calls, 0);
    // In all 2.8 s pass, enough for a second firing if the call repeated.
    world.RunFrames(10, 0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(goneCalls, 0);
}

}  // namespace
