/*
 * Drives the singleton bases through creation, duplicates, scene loads, application quit and
 * destruction, and checks what Instance() returns after each step. The component-based ones live
 * on objects in an eng::World; some accessors just search for an existing component, others create
 * an object when none is found. The plain ones are built on demand or register themselves on
 * construction. Each test starts with its own world, because a new world begins with empty slots
 * and so keeps one test's singleton out of the next.
 */
#include <gtest/gtest.h>

#include <map>

#include "library/MonoSingleton.h"
#include "library/MonoSingletonDontDestory.h"
#include "library/MonoSingletonWithCreate.h"
#include "library/MonoSingletonWithCreateDontDestory.h"
#include "library/Singleton.h"
#include "library/SingletonDontCreate.h"
#include "library/VexorLab/MonoSingleton.h"
#include "library/VexorLab/Singleton.h"
#include "platform/Log.h"

namespace {

// Holds one field of each kind the wipe handles, all with non-empty starting values except target,
// plus two primitives that must come through unchanged.
struct SceneManager : MonoSingleton<SceneManager> {
    std::vector<int> list{1, 2, 3};
    std::shared_ptr<std::vector<int>> shared = std::make_shared<std::vector<int>>(std::vector<int>{7});
    std::map<int, int> dict{{1, 1}};
    eng::Ref<eng::GameObject> target;
    // A non-null marker that is compared but not dereferenced here, so the test can see it turn
    // null.
    eng::GameObject* raw = reinterpret_cast<eng::GameObject*>(0x1);
    bool flag = true;
    int number = 42;

protected:
    // Names the fields to clear. flag and number are left out of the list, which is why they keep
    // true and 42 after destruction.
    void WipeFields() override { FieldWipe::All(list, shared, dict, target, raw); }
};

struct KeptManager : MonoSingletonDontDestory<KeptManager> {};

}  // namespace

struct ScreenManager : MonoSingletonWithCreateDontDestory<ScreenManager> {
    // Counts LoadPrefab calls, so the test can tell that creating the singleton ran it once.
    int loads = 0;
    void LoadPrefab() override { ++loads; }
};

struct PlainCreated : MonoSingletonWithCreate<PlainCreated> {};

namespace VexorLab {
struct AdsLike : MonoSingleton<AdsLike> {
    // Tells the two ways of becoming the instance apart: 1 when the accessor created the object, 0
    // when a search found it before its creation hook ran.
    int awakes = 0;
    void OnSingletonAwake() override { ++awakes; }
};
// The private constructor is reachable just by the befriended base, which is the shape
// VexorLab::Singleton insists on.
class Hidden {
    friend class VexorLab::Singleton<Hidden>;
    Hidden() = default;
};
// Its implicit default constructor is public, so it serves as the refused case.
struct Public {};
}  // namespace VexorLab

namespace {

TEST(GameSingletons, SearchOnlyFindsActiveObjectsAndDestructionEmptiesTheSlot) {
    eng::World world;
    EXPECT_EQ(SceneManager::Instance(), nullptr);
    auto* a = world.CreateGameObject("a")->AddComponent<SceneManager>();
    auto* b = world.CreateGameObject("b")->AddComponent<SceneManager>();
    EXPECT_EQ(SceneManager::Instance(), a) << "a second object is tolerated, not registered";
    // Destroying the unregistered duplicate empties the slot as well, so the next Instance() has
    // to search again.
    world.DestroyImmediate(b->gameObject());
    EXPECT_EQ(SceneManager::Instance(), a) << "the slot was emptied; the search finds the survivor";
    a->gameObject()->SetActive(false);
    // A throwaway third object is created and destroyed to empty the slot once more. Otherwise the
    // slot would still hold a from the previous lookup, and the search that skips inactive objects
    // would not be exercised.
    world.DestroyImmediate(world.CreateGameObject("c")->AddComponent<SceneManager>()->gameObject());
    EXPECT_EQ(SceneManager::Instance(), nullptr) << "inactive objects are not found";
}

TEST(GameSingletons, DestructionWipesContainersAndReferencesButKeepsPrimitives) {
    eng::World world;
    auto* m = world.CreateGameObject("m")->AddComponent<SceneManager>();
    m->target = world.CreateGameObject("t");
    // A second owner keeps the vector alive past the wipe, which shows that its contents are
    // cleared and not merely released.
    auto sharedHolder = m->shared;
    world.DestroyImmediate(m->gameObject());
    // The object's storage lives until the end of the frame, so its fields can be read here.
    EXPECT_TRUE(m->list.empty());
    EXPECT_TRUE(m->dict.empty());
    EXPECT_TRUE(sharedHolder->empty()) << "a shared container is emptied for its other holder too";
    EXPECT_FALSE(m->target);
    EXPECT_EQ(m->raw, nullptr);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->number, 42);
}

TEST(GameSingletons, KeepAliveBasesSurviveSceneLoadsAndForgetOnQuit) {
    eng::World world;
    auto* kept = world.CreateGameObject("kept")->AddComponent<KeptManager>();
    // The empty callback builds nothing in the new scene, so an instance found afterwards must be
    // the one carried over.
    world.LoadScene([](eng::World&) {});
    EXPECT_EQ(KeptManager::Instance(), kept);
    world.SendApplicationQuit();
    world.DestroyImmediate(kept->gameObject());
    EXPECT_EQ(KeptManager::Instance(), nullptr);
}

TEST(GameSingletons, CreatingAccessorMakesANamedObjectOnceAndIsValidTurnsFalseAfterQuit) {
    eng::World world;
    ScreenManager* s = ScreenManager::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject()->name(), "Singleton of ScreenManager");
    EXPECT_EQ(s->loads, 1);
    EXPECT_EQ(ScreenManager::Instance(), s);
    EXPECT_TRUE(ScreenManager::IsValid());
    world.LoadScene([](eng::World&) {});
    EXPECT_EQ(ScreenManager::Instance(), s) << "kept across scene loads";
    world.SendApplicationQuit();
    EXPECT_FALSE(ScreenManager::IsValid());
    ScreenManager* again = ScreenManager::Instance();
    EXPECT_EQ(again, s) << "the accessor searches again and finds the surviving object";
    EXPECT_FALSE(ScreenManager::IsValid()) << "IsQuit is never reset";

    // A Ref reads as false once its object is gone, so it can be tested after the load, where a
    // raw pointer would dangle.
    eng::Ref<PlainCreated> p(PlainCreated::Instance());
    world.LoadScene([](eng::World&) {});
    EXPECT_FALSE(p) << "a scene-bound creation dies with its scene";
    // With the old object gone, the accessor creates a replacement.
    EXPECT_NE(PlainCreated::Instance(), nullptr);
}

TEST(LibrarySingletons, CreatesNamedObjectAndAwakesOnce) {
    eng::World world;
    auto* ads = VexorLab::AdsLike::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->gameObject()->name(), "VexorLab.AdsLike");
    EXPECT_EQ(ads->awakes, 1);
    EXPECT_EQ(VexorLab::AdsLike::Instance(), ads);
}

TEST(LibrarySingletons, DuplicateDestroysItselfAtCreationAndEarlySearchLogsTwo) {
    eng::World world;
    std::vector<std::string> log;
    // The log keeps a pointer to this local vector, so capturing is switched off again below,
    // before the vector goes away.
    eng::Log::Capture(&log);
    VexorLab::AdsLike* first = nullptr;
    VexorLab::AdsLike* second = nullptr;
    {
        // While this scope is open, creation hooks are held back, so both components exist when
        // Instance() searches. It logs the clash and registers the first. When the scope closes
        // the hooks run: the second finds the slot taken and destroys its object, and the first,
        // already registered, skips its awake.
        eng::World::ConstructionScope scope(world);
        first = world.CreateGameObject("one")->AddComponent<VexorLab::AdsLike>();
        second = world.CreateGameObject("two")->AddComponent<VexorLab::AdsLike>();
        EXPECT_EQ(VexorLab::AdsLike::Instance(), first);
    }
    eng::Log::Capture(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"There is more than one AdsLike in the scene."}));
    EXPECT_TRUE(eng::IsLive(first));
    EXPECT_FALSE(eng::IsLive(second)) << "the duplicate destroyed its object in its creation hook";
    EXPECT_EQ(first->awakes, 0) << "found before its creation hook: no awake, no keep-alive marking";
}

// Once its instance was destroyed or the application has quit, this accessor returns null and does
// not create another. That differs from ScreenManager above, whose accessor still finds the
// surviving object after quit.
TEST(LibrarySingletons, ClosingStateAfterQuitOrDestruction) {
    {
        eng::World world;
        auto* ads = VexorLab::AdsLike::Instance();
        world.DestroyImmediate(ads->gameObject());
        EXPECT_EQ(VexorLab::AdsLike::Instance(), nullptr);
    }
    {
        eng::World world;
        ASSERT_NE(VexorLab::AdsLike::Instance(), nullptr);
        world.SendApplicationQuit();
        EXPECT_EQ(VexorLab::AdsLike::Instance(), nullptr);
    }
    eng::World fresh;
    EXPECT_NE(VexorLab::AdsLike::Instance(), nullptr) << "a new world starts with clean slots";
}

TEST(PlainSingletons, ConstructOnDemandOrKeepTheFirstConstructed) {
    eng::World world;
    struct Counter : Singleton<Counter> {
        int n = 0;
    };
    Counter::Instance()->n = 5;
    EXPECT_EQ(Counter::Instance()->n, 5);
    // Drops the instance, so the next access constructs a new Counter with n back at 0.
    Counter::Instance()->Clear();
    EXPECT_EQ(Counter::Instance()->n, 0);

    struct First : SingletonDontCreate<First> {
        int id;
        explicit First(int i) : id(i) {}
    };
    EXPECT_EQ(First::Instance(), nullptr);
    // The constructor registers the object, and the first one wins, so two is ignored. After
    // one.Clear(), two is still alive but is not promoted; the next object constructed, three,
    // takes the slot.
    First one(1), two(2);
    EXPECT_EQ(First::Instance(), &one);
    one.Clear();
    First three(3);
    EXPECT_EQ(First::Instance(), &three);
}

TEST(PlainSingletons, LibrarySingletonRefusesTypesWithPublicConstructors) {
    eng::World world;
    EXPECT_NE(VexorLab::Singleton<VexorLab::Hidden>::Instance(), nullptr);
    EXPECT_EQ(VexorLab::Singleton<VexorLab::Hidden>::Instance(), VexorLab::Singleton<VexorLab::Hidden>::Instance());
    try {
        VexorLab::Singleton<VexorLab::Public>::Instance();
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        // The message carries the bare type name, without its namespace.
        EXPECT_STREQ(e.what(), "Public has at least one accesible ctor making it impossible to enforce singleton behaviour");
    }
}

}  // namespace
