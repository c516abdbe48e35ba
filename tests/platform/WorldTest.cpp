/*
 * Drives eng::World through whole frames and checks which hooks run, in what order and on which
 * objects. Test behaviours append "tag.Hook" lines to one shared list, reached through g_trace,
 * which the fixture points at its own vector in SetUp and clears in TearDown. A typical test
 * builds objects, calls Step, then compares the complete list, so a missing, extra or misplaced
 * hook fails alike. Further tests cover ids, time, input and scene loading. The random test at the
 * end compares the world's searches by type with a plain walk over the objects made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/World.h"

namespace {

using eng::World;

// Not owned. It is null outside the fixture's tests, and the small behaviours further down write
// through it without a check, so their hooks may run only between SetUp and TearDown.
std::vector<std::string>* g_trace = nullptr;

// Records each of its hooks as it runs. A test names the instance through tagName and can act in
// the middle of the frame loop through onUpdate.
class Probe : public eng::Behaviour {
public:
    // Read at the moment a hook runs. A tag set after AddComponent comes too late for Awake and
    // OnEnable, which then appear under "p" unless a ConstructionScope holds them back.
    std::string tagName = "p";
    std::function<void(Probe&)> onUpdate;
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override {
        Say("Update");
        // Runs after the "Update" line is recorded, so lines caused by the callback follow the
        // Update they came from.
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }

private:
    void Say(const char* hook) {
        // The check matters at the end of a test: the fixture's world is destroyed after TearDown
        // has cleared the pointer, and its destroy hooks still arrive here.
        if (g_trace) g_trace->push_back(tagName + "." + hook);
    }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &trace; }
    void TearDown() override { g_trace = nullptr; }
    std::vector<std::string> trace;
    // Declared after trace, so it is destroyed first.
    World world;
};

// Seven lines over two frames: Awake and OnEnable come from AddComponent, then the first Step adds
// Start, Update and LateUpdate, and the second adds Update and LateUpdate without another Start.
TEST_F(WorldTest, HooksRunInEngineOrderAcrossTheFirstFrames) {
    auto* go = world.CreateGameObject("a");
    go->AddComponent<Probe>();
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
                                               "p.Update", "p.LateUpdate"}));
}

TEST_F(WorldTest, ConstructionScopeDefersCreationUntilFieldsAreSet) {
    Probe* p;
    {
        // Awake and OnEnable are held back until this scope closes. Both then see the tag set
        // below, where a plain AddComponent would already have run them under "p".
        World::ConstructionScope scope(world);
        auto* go = world.CreateGameObject("a");
        p = go->AddComponent<Probe>();
        EXPECT_TRUE(trace.empty());
        p->tagName = "configured";
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"configured.Awake", "configured.OnEnable"}));
}

TEST_F(WorldTest, InactiveObjectIsCreatedOnFirstActivationAndDisabledOnDeactivation) {
    auto* parent = world.CreateGameObject("parent");
    parent->SetActive(false);
    // The child is never switched off itself; it is inactive through its parent. That is enough to
    // hold back even Awake when the component is added.
    auto* child = world.CreateGameObject("child", parent->transform());
    child->AddComponent<Probe>();
    EXPECT_TRUE(trace.empty());
    world.Step(0.1f);
    EXPECT_TRUE(trace.empty()) << "inactive behaviours neither start nor update";
    // The first activation runs the postponed Awake before OnEnable. No Step falls between
    // switching on and off, so no Start appears.
    parent->SetActive(true);
    parent->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));
}

TEST_F(WorldTest, DestroyedObjectsTestEmptyImmediatelyOrAtFrameEnd) {
    auto* a = world.CreateGameObject("a");
    auto* probe = a->AddComponent<Probe>();
    eng::Ref<eng::GameObject> ra(a);
    eng::Ref<Probe> rp(probe);
    // Only requests the destruction. The object and its component stay reachable through their
    // Refs until the Step below ends the frame.
    world.Destroy(a);
    EXPECT_TRUE(ra) << "Destroy takes effect at the end of the frame";
    world.Step(0.1f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    EXPECT_EQ(rp.get(), nullptr);

    auto* b = world.CreateGameObject("b");
    auto* child = world.CreateGameObject("c", b->transform());
    eng::Ref<eng::GameObject> rc(child);
    world.DestroyImmediate(b);
    EXPECT_FALSE(rc) << "children go with their parent";
    // The new object may take over the storage of a destroyed one. A Ref that compared addresses
    // alone would then come back to life and point at the newcomer, so the old child's Ref must
    // stay empty.
    auto* reused = world.CreateGameObject("reuses the freed slot");
    EXPECT_FALSE(rc);
    EXPECT_NE(rc.get(), reused);
}

TEST_F(WorldTest, HooksMayCreateDestroyAndDeactivateMidIteration) {
    auto* a = world.CreateGameObject("a")->AddComponent<Probe>();
    auto* b = world.CreateGameObject("b")->AddComponent<Probe>();
    auto* c = world.CreateGameObject("c")->AddComponent<Probe>();
    a->tagName = "a";
    b->tagName = "b";
    c->tagName = "c";
    world.Step(0.1f);
    trace.clear();
    // The first behaviour in the loop destroys the second, deactivates the third and adds a fourth
    // while the loop is running. It clears itself at the end, so the next Step repeats none of
    // this.
    a->onUpdate = [&](Probe& self) {
        world.DestroyImmediate(b->gameObject());
        c->gameObject()->SetActive(false);
        auto* d = world.CreateGameObject("d")->AddComponent<Probe>();
        d->tagName = "d";
        self.onUpdate = nullptr;
    };
    world.Step(0.1f);
    // Neither b nor c gets an Update, because both were removed before the loop reached them. The
    // new object wakes at once, still tagged "p", but gets no Start, Update or LateUpdate in this
    // frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "b.OnDisable", "b.OnDestroy", "c.OnDisable", "p.Awake",
                                               "p.OnEnable", "a.LateUpdate"}));
    trace.clear();
    world.Step(0.1f);
    // d.Start comes before a.Update although d was created last: the starts form a pass of their
    // own ahead of the updates. c stays silent because it is still inactive.
    EXPECT_EQ(trace, (std::vector<std::string>{"d.Start", "a.Update", "d.Update", "a.LateUpdate", "d.LateUpdate"}));
}

TEST_F(WorldTest, InstanceIdsAreUniqueAndFindSkipsInactive) {
    auto* a = world.CreateGameObject("same");
    auto* b = world.CreateGameObject("same");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // A transform draws an id of its own, so one object uses up more than one id.
    EXPECT_NE(a->transform()->GetInstanceID(), a->GetInstanceID());
    auto* pa = a->AddComponent<Probe>();
    b->AddComponent<Probe>();
    a->SetActive(false);
    // Both objects share a name and a was created first. Getting b proves that a was passed over
    // for being inactive; with the flag set, the search by type goes back to a's probe.
    EXPECT_EQ(world.Find("same"), b);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), b->GetComponent<Probe>());
    EXPECT_EQ(world.FindObjectOfType<Probe>(true), pa);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    // The object has no children, so this also shows that the search includes the object it starts
    // from.
    EXPECT_EQ(a->GetComponentInChildren<Probe>(true), pa);
}

// Worlds on several threads make objects at the same time, as the simulator's workers do:
// each thread's ids rise in creation order (a world's order by id stays its creation order)
// and no id is handed out twice, across blocks of ids too.
TEST(InstanceIds, RiseWithinEachThreadAndNeverRepeatAcrossThreads) {
    constexpr int kThreads = 6, kObjects = 9000;
    // Sized before the threads start and never resized afterwards. Each worker appends to its own
    // inner vector, so no lock is needed, and the vectors are read only after the joins.
    std::vector<std::vector<int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            World world;
            for (int i = 0; i < kObjects; ++i) ids[t].push_back(world.CreateGameObject("o")->GetInstanceID());
        });
    for (auto& th : threads) th.join();
    std::vector<int32_t> all;
    for (const auto& mine : ids) {
        // Must stop the test on a mismatch, because front() below needs a vector that is not
        // empty.
        ASSERT_EQ(mine.size(), static_cast<size_t>(kObjects));
        // Equal neighbours also pass is_sorted, so this proves the order but not uniqueness. Since
        // the list rises, checking that its front is above zero covers the rest of it.
        EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
        EXPECT_GT(mine.front(), 0);
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    // Sorting has put equal ids side by side, whichever threads they came from, so one pass over
    // neighbours finds a repeat.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST_F(WorldTest, SceneUnloadKeepsObjectsMarkedToSurvive) {
    auto* kept = world.CreateGameObject("kept");
    auto* keptChild = world.CreateGameObject("keptChild", kept->transform());
    auto* gone = world.CreateGameObject("gone");
    // Marks the child, not its parent. The parent must survive as well, or the child would be lost
    // with it.
    world.DontDestroyOnLoad(keptChild);
    eng::Ref<eng::GameObject> rk(kept), rkc(keptChild), rg(gone);
    // The unload and the loader have both finished when this returns; the checks follow without a
    // Step.
    world.LoadScene([](World& w) { w.CreateGameObject("fresh"); });
    EXPECT_TRUE(rk);
    EXPECT_TRUE(rkc);
    EXPECT_FALSE(rg);
    EXPECT_NE(world.Find("fresh"), nullptr);
}

TEST_F(WorldTest, TeardownRunsDestroyHooksAndWorldsNest) {
    {
        // A world becomes the current one when constructed and hands that place back when
        // destroyed. No Step runs in here, so the trace holds no Start, yet the destructor still
        // runs OnDisable and then OnDestroy.
        World inner;
        EXPECT_EQ(&World::Current(), &inner);
        inner.CreateGameObject("x")->AddComponent<Probe>();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(&World::Current(), &world);
}

TEST_F(WorldTest, TimeScaleScalesDeltaButNotUnscaledTime) {
    // With a scale of 0, a step of 0.5 gives a delta of 0.5 * 0 = 0 and leaves the scaled clock at
    // 0, while the unscaled delta and clock both show 0.5.
    world.time().timeScale = 0.f;
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.5f);
    EXPECT_DOUBLE_EQ(world.time().time, 0.0);
    EXPECT_DOUBLE_EQ(world.time().unscaledTime, 0.5);
}

TEST_F(WorldTest, InputIsSeenInExactlyOneFrame) {
    struct Reader : eng::Behaviour {
        int downs = 0;
        // Starts at a value the press does not use, so a position that was never read cannot pass
        // for 300.
        float x = -1;
        void Update() override {
            if (world().input().GetPointerDown()) {
                ++downs;
                x = world().input().pointerPosition().x;
            }
        }
    };
    auto* r = world.CreateGameObject("r")->AddComponent<Reader>();
    // Pressed between frames: the next Step shows it and the one after does not. A press kept for
    // both frames would count 2, and one cleared too early 0.
    world.input().PressPointer({300.f, 10.f});
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(r->downs, 1);
    EXPECT_FLOAT_EQ(r->x, 300.f);
}

}  // namespace

// The frame loops skip what is not active and enabled without visiting it; the bookkeeping
// behind that must follow every change of activity, also across the reclaiming of
// destroyed behaviours that renumbers the survivors.
TEST_F(WorldTest, UpdatesFollowActivityAndEnablingAcrossReclaimedSlots) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 6; ++i) {
        probes.push_back(world.CreateGameObject("o")->AddComponent<Probe>());
        probes.back()->tagName = std::to_string(i);
    }
    // Uses up the six starts, so a Start line found later belongs to a behaviour added later.
    world.Step(0.1f);
    // Runs one frame and returns its Start and Update lines in order. The dot in ".Update" keeps
    // ".LateUpdate" lines out.
    auto updates = [&] {
        trace.clear();
        world.Step(0.1f);
        std::vector<std::string> out;
        for (const std::string& line : trace)
            if (line.find(".Update") != std::string::npos || line.find(".Start") != std::string::npos) out.push_back(line);
        return out;
    };
    probes[1]->gameObject()->SetActive(false);
    probes[3]->setEnabled(false);
    EXPECT_EQ(updates(), (std::vector<std::string>{"0.Update", "2.Update", "4.Update", "5.Update"}));
    // Destroy two in front of the others, so that the survivors move down in the list.
    world.DestroyImmediate(probes[0]->gameObject());
    // Unlike the immediate destruction above, this leaves the behaviour in place until the frame
    // ends: 2 still updates in the next frame and is gone from the one after.
    world.Destroy(probes[2]->gameObject());
    EXPECT_EQ(updates(), (std::vector<std::string>{"2.Update", "4.Update", "5.Update"}));
    EXPECT_EQ(updates(), (std::vector<std::string>{"4.Update", "5.Update"}));
    probes[1]->gameObject()->SetActive(true);
    probes[3]->setEnabled(true);
    probes[5]->gameObject()->SetActive(false);
    auto* late = world.CreateGameObject("late")->AddComponent<Probe>();
    late->tagName = "late";
    // The two that were switched back on return to their places by creation order, not to the end,
    // and do not start again. The new behaviour starts ahead of the updates but updates last.
    EXPECT_EQ(updates(), (std::vector<std::string>{"late.Start", "1.Update", "3.Update", "4.Update", "late.Update"}));
    // A behaviour that was never active starts on its first active frame only.
    auto* hidden = world.CreateGameObject("hidden");
    hidden->SetActive(false);
    auto* sleeper = hidden->AddComponent<Probe>();
    sleeper->tagName = "s";
    EXPECT_EQ(updates(), (std::vector<std::string>{"1.Update", "3.Update", "4.Update", "late.Update"}));
    hidden->SetActive(true);
    EXPECT_EQ(updates(), (std::vector<std::string>{"s.Start", "1.Update", "3.Update", "4.Update", "late.Update", "s.Update"}));
}

namespace {

// Behaviours with only some of the frame hooks, tracing what they receive.
struct OnlyLate : eng::Behaviour {
    std::string name = "late";
    void LateUpdate() override { g_trace->push_back(name + ".LateUpdate"); }
};
struct OnlyUpdate : eng::Behaviour {
    std::string name = "upd";
    void Update() override { g_trace->push_back(name + ".Update"); }
};
struct Enabler : eng::Behaviour {
    // Has to be filled before the first Step, because Start reads it and runs once.
    std::vector<eng::Behaviour*> targets;
    void Start() override {
        g_trace->push_back("enabler.Start");
        for (eng::Behaviour* b : targets) b->setEnabled(true);
    }
};

}  // namespace

// The frame loops only visit behaviours that have the hook, but a behaviour missing one hook
// keeps the others, and one enabled by an earlier behaviour's hook is met in the same loop
// exactly when it comes later in creation order.
TEST_F(WorldTest, HookListsKeepEachPhaseAndTheCreationOrderRule) {
    // Creation order is the point of this setup: one disabled probe stands before the enabler and
    // one after it. Both are disabled before the first Step, so neither has started when the
    // enabler's Start wakes them.
    auto* earlier = world.CreateGameObject("e")->AddComponent<Probe>();
    earlier->tagName = "earlier";
    earlier->setEnabled(false);
    auto* enabler = world.CreateGameObject("x")->AddComponent<Enabler>();
    auto* later = world.CreateGameObject("l")->AddComponent<Probe>();
    later->tagName = "later";
    later->setEnabled(false);
    enabler->targets = {earlier, later};
    world.CreateGameObject("a")->AddComponent<OnlyLate>();
    world.CreateGameObject("b")->AddComponent<OnlyUpdate>();
    trace.clear();
    world.Step(0.1f);
    // The start pass has already gone by the earlier probe, so that one gets just OnEnable here
    // and waits for the next frame even for Update. The later probe lies ahead and runs its Start,
    // Update and LateUpdate in this frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"enabler.Start", "earlier.OnEnable", "later.OnEnable", "later.Start",
                                               "later.Update", "upd.Update", "later.LateUpdate", "late.LateUpdate"}));
    trace.clear();
    world.RunFrames(2, 0.1f);
    // Seven lines for the first frame, as the earlier probe now starts, and six for the second.
    EXPECT_EQ(trace, (std::vector<std::string>{"earlier.Start", "earlier.Update", "later.Update", "upd.Update",
                                               "earlier.LateUpdate", "later.LateUpdate", "late.LateUpdate",
                                               "earlier.Update", "later.Update", "upd.Update", "earlier.LateUpdate",
                                               "later.LateUpdate", "late.LateUpdate"}));
}

// Past the first few dozen behaviours, and after the survivors of a reclaim are renumbered,
// updates still reach each behaviour once per frame in creation order.
TEST_F(WorldTest, ManyBehavioursUpdateInCreationOrderAcrossReclaims) {
    std::vector<OnlyUpdate*> all;
    for (int i = 0; i < 150; ++i) {
        all.push_back(world.CreateGameObject("o")->AddComponent<OnlyUpdate>());
        all.back()->name = std::to_string(i);
    }
    world.Step(0.1f);
    // Removes 50 of the 150. Their pointers in the list are dead after the next Step, so from then
    // on only indices that are not multiples of 3 may be used.
    for (int i = 0; i < 150; i += 3) world.Destroy(all[static_cast<size_t>(i)]->gameObject());
    world.Step(0.1f);
    // 64 leaves a remainder of 1 when divided by 3, so it is one of the 100 survivors; disabling
    // it leaves 99 expected updates.
    all[64]->setEnabled(false);
    trace.clear();
    world.Step(0.1f);
    std::vector<std::string> want;
    for (int i = 0; i < 150; ++i)
        if (i % 3 != 0 && i != 64) want.push_back(std::to_string(i) + ".Update");
    EXPECT_EQ(trace, want);
}

// A pooled scene holds thousands of idle behaviours; the few that run are found wherever they
// sit, and a hook that wakes or stills one far ahead (past long idle stretches) is obeyed in
// the same loop.
TEST_F(WorldTest, FewRunnableBehavioursAmongThousandsAreMetInOrder) {
    // Created first, so its hook runs before the loop reaches the others. It also moves them one
    // place back: index 63 is the 65th behaviour made.
    auto* toggler = world.CreateGameObject("t")->AddComponent<Probe>();
    toggler->tagName = "t";
    std::vector<OnlyUpdate*> all;
    for (int i = 0; i < 9000; ++i) {
        all.push_back(world.CreateGameObject("o")->AddComponent<OnlyUpdate>());
        all.back()->name = std::to_string(i);
    }
    world.Step(0.1f);
    const std::vector<int> running = {63, 4094, 4095, 4159, 8191, 8999};
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->setEnabled(std::find(running.begin(), running.end(), static_cast<int>(i)) != running.end());
    auto updates = [&] {
        trace.clear();
        world.Step(0.1f);
        std::vector<std::string> out;
        for (const std::string& line : trace)
            if (line.find(".Update") != std::string::npos) out.push_back(line);
        return out;
    };
    EXPECT_EQ(updates(), (std::vector<std::string>{"t.Update", "63.Update", "4094.Update", "4095.Update", "4159.Update",
                                                   "8191.Update", "8999.Update"}));
    // All four changes concern behaviours still ahead in the loop, so they count in this same
    // frame: 6000 joins, while 63, 4159 and 8191 drop out before their turn.
    toggler->onUpdate = [&](Probe&) {
        all[6000]->setEnabled(true);
        all[8191]->setEnabled(false);
        all[4159]->setEnabled(false);
        all[63]->setEnabled(false);
    };
    EXPECT_EQ(updates(), (std::vector<std::string>{"t.Update", "4094.Update", "4095.Update", "6000.Update",
                                                   "8999.Update"}));
    toggler->onUpdate = [&](Probe&) { all[4094]->setEnabled(false); };
    // These two are disabled between frames and 4094 from inside the hook, which leaves 4095 as
    // the last one running beside the toggler.
    all[6000]->setEnabled(false);
    all[8999]->setEnabled(false);
    EXPECT_EQ(updates(), (std::vector<std::string>{"t.Update", "4095.Update"}));
}

namespace {
// Moves another object under its own while being destroyed, after the destruction of that object
// has already begun.
struct Adopter : eng::Behaviour {
    eng::GameObject* adoptee = nullptr;
    void OnDestroy() override { adoptee->transform()->SetParent(transform()); }
};

class Searched : public eng::Behaviour {};
class SearchedDerived : public Searched {};
// Not a Behaviour, so it has no enabled flag: searches must return it whatever the flags of its
// neighbours, and only the search for eng::Component can find it here.
class Plain : public eng::Component {};

// The reference answer for FindObjectOfType. It takes the objects in creation order and skips
// those gone, being destroyed or, unless asked for, inactive. Only the component GetComponent
// returns is judged: if that one is disabled, the walk goes on to the next object, even when this
// one carries another that is enabled.
template <class T>
T* WalkFirst(const std::vector<eng::Ref<eng::GameObject>>& made, bool includeInactive) {
    for (const auto& r : made) {
        eng::GameObject* go = r.get();
        if (!go || go->isDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
        if (T* c = go->GetComponent<T>()) {
            if (auto* b = dynamic_cast<eng::Behaviour*>(c); b && !includeInactive && !b->enabled()) continue;
            return c;
        }
    }
    return nullptr;
}

// The reference answer for FindObjectsOfType. Here each component is judged alone, so an enabled
// one is listed even beside a disabled one of the same type.
template <class T>
std::vector<T*> WalkAll(const std::vector<eng::Ref<eng::GameObject>>& made, bool includeInactive) {
    std::vector<T*> out;
    for (const auto& r : made) {
        eng::GameObject* go = r.get();
        if (!go || go->isDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
        std::vector<T*> found;
        go->GetComponents<T>(found);
        for (T* c : found)
            if (auto* b = dynamic_cast<eng::Behaviour*>(c); !b || includeInactive || b->enabled()) out.push_back(c);
    }
    return out;
}
}  // namespace

// Searches by type, kept per type, agree with a walk of every object in creation order
// through creation, destruction (at once and at frame end), reclaims, deactivation,
// disabling, components added to older objects, and types derived from the one searched.
TEST_F(WorldTest, SearchesByTypeAgreeWithAWalkOfEveryObject) {
    // The fixed seed makes a failing op number repeatable. Taking a remainder instead of using a
    // library distribution keeps the sequence the same across standard libraries.
    std::mt19937 rng(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // Never shortened: Refs to destroyed objects stay as empty entries, so the positions remain
    // the creation order the walks depend on.
    std::vector<eng::Ref<eng::GameObject>> made;
    // Gives up after eight draws, so it can return null while live objects exist, and callers must
    // check. It can also return an object whose destruction is pending, as its Ref holds until the
    // frame ends.
    auto live = [&]() -> eng::GameObject* {
        for (int tries = 0; tries < 8 && !made.empty(); ++tries)
            if (eng::GameObject* go = made[pick(made.size())].get()) return go;
        return nullptr;
    };
    auto anyComponent = [&]() -> eng::Component* {
        eng::GameObject* go = live();
        if (!go || go->components().size() < 2) return nullptr;
        // Leaves out entry 0, so the ops below never destroy or disable it. With three components,
        // pick(2) gives 0 or 1, which selects entry 1 or 2.
        eng::Component* c = go->components()[1 + pick(go->components().size() - 1)].get();
        return c->IsAlive() ? c : nullptr;
    };
    for (int op = 0; op < 1500; ++op) {
        switch (pick(11)) {
            case 0:
            case 1: {
                // A few objects at a time, so that several components of a type meet on one.
                if (std::count_if(made.begin(), made.end(), [](const auto& r) { return bool(r); }) >= 8) break;
                // About one new object in three gets a parent, provided the draw finds a live one,
                // so destroying or deactivating an object can affect others too.
                eng::GameObject* parent = pick(3) == 0 ? live() : nullptr;
                made.emplace_back(world.CreateGameObject("o", parent ? parent->transform() : nullptr));
                break;
            }
            case 2:
            case 3:
                if (eng::GameObject* go = live()) go->AddComponent<Searched>();
                break;
            case 4:
                if (eng::GameObject* go = live()) go->AddComponent<SearchedDerived>();
                break;
            case 5:
                if (eng::GameObject* go = live()) go->AddComponent<Plain>();
                break;
            case 6:
                if (eng::Component* c = anyComponent()) pick(2) ? world.DestroyImmediate(c) : world.Destroy(c);
                break;
            case 7:
                if (eng::GameObject* go = live()) pick(2) ? world.DestroyImmediate(go) : world.Destroy(go);
                break;
            case 8:
                if (eng::GameObject* go = live()) go->SetActive(!go->activeSelf());
                break;
            case 9:
                if (auto* b = dynamic_cast<eng::Behaviour*>(anyComponent())) b->setEnabled(!b->enabled());
                break;
            case 10:
                // Pending destructions take effect only when this op is drawn. Until then the
                // comparisons below run with objects and components still waiting to go.
                world.Step(0.1f);
                break;
        }
        for (bool inactive : {false, true}) {
            // Stops at the first disagreement, so the op number names the step that caused it and
            // not a later consequence.
            ASSERT_EQ(world.FindObjectOfType<Searched>(inactive), WalkFirst<Searched>(made, inactive)) << "op " << op;
            ASSERT_EQ(world.FindObjectOfType<SearchedDerived>(inactive), WalkFirst<SearchedDerived>(made, inactive))
                << "op " << op;
            ASSERT_EQ(world.FindObjectOfType<eng::Behaviour>(inactive), WalkFirst<eng::Behaviour>(made, inactive))
                << "op " << op;
            std::vector<Searched*> all;
            world.FindObjectsOfType(all, inactive);
            ASSERT_EQ(all, WalkAll<Searched>(made, inactive)) << "op " << op;
            std::vector<eng::Component*> components;
            world.FindObjectsOfType(components, inactive);
            ASSERT_EQ(components, WalkAll<eng::Component>(made, inactive)) << "op " << op;
        }
    }
}

// An object a destroy hook puts under the object being destroyed goes with it, instead of
// keeping a parent whose storage is reclaimed after the frame.
TEST_F(WorldTest, ObjectsMovedUnderADyingObjectByItsHooksGoWithIt) {
    for (bool atOnce : {false, true}) {
        auto* parent = world.CreateGameObject("parent");
        world.CreateGameObject("child", parent->transform());
        auto* adopter = parent->AddComponent<Adopter>();
        // Starts as a root object, so it is not among the children when the destruction of the
        // parent begins; the hook puts it there.
        adopter->adoptee = world.CreateGameObject("late");
        eng::Ref<eng::GameObject> late(adopter->adoptee);
        atOnce ? world.DestroyImmediate(parent) : world.Destroy(parent);
        // Needed for the Destroy case, which acts at the end of the frame. After DestroyImmediate
        // it adds a frame in which a leftover child would still be in the world.
        world.Step(0.1f);
        EXPECT_FALSE(late) << (atOnce ? "DestroyImmediate" : "Destroy");
        EXPECT_EQ(world.Find("late"), nullptr);
    }
}
