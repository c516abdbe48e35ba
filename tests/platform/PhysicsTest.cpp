#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "platform/World.h"

namespace {

struct Counter : eng::Behaviour {
    int enters = 0;
    std::string lastOther;
    std::function<void()> onEnter;
    void OnTriggerEnter(eng::Collider& other) override {
        ++enters;
        lastOther = other.gameObject()->name();
        if (onEnter) onEnter();
    }
};

class TriggerTest : public ::testing::Test {
protected:
    eng::GameObject* Body(const char* name, glm::vec3 pos) {
        auto* go = world.CreateGameObject(name);
        go->transform()->setPosition(pos);
        go->AddComponent<eng::Rigidbody>();
        go->AddComponent<eng::SphereCollider>()->radius = 0.3f;
        return go;
    }
    eng::GameObject* Volume(const char* name, glm::vec3 pos) {
        auto* go = world.CreateGameObject(name);
        go->transform()->setPosition(pos);
        go->AddComponent<eng::BoxCollider>()->size = glm::vec3(1.f);
        return go;
    }
    eng::World world;
};

TEST_F(TriggerTest, EnterOncePerContactOnBothSidesAndAgainAfterSeparating) {
    auto* player = Body("player", {0, 0, 0});
    auto* coin = Volume("coin", {5, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* cc = coin->AddComponent<Counter>();
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 0);

    player->transform()->setPosition({4.7f, 0, 0});
    world.RunFrames(5, 0.02f);
    EXPECT_EQ(pc->enters, 1);
    EXPECT_EQ(cc->enters, 1);
    EXPECT_EQ(pc->lastOther, "coin");
    EXPECT_EQ(cc->lastOther, "player");

    player->transform()->setPosition({0, 0, 0});
    world.Step(0.02f);
    player->transform()->setPosition({5, 0, 0});
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 2);

    coin->SetActive(false);
    world.Step(0.02f);
    coin->SetActive(true);
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 3) << "deactivation separates the pair";
}

TEST_F(TriggerTest, VolumesWithoutABodyOrOnTheSameBodyNeverMeet) {
    auto* a = Volume("a", {0, 0, 0});
    auto* b = Volume("b", {0.2f, 0, 0});
    auto* ca = a->AddComponent<Counter>();
    auto* body = Body("body", {10, 0, 0});
    auto* part = world.CreateGameObject("part", body->transform());
    part->AddComponent<eng::BoxCollider>();
    auto* cb = body->AddComponent<Counter>();
    world.RunFrames(3, 0.02f);
    EXPECT_EQ(ca->enters, 0);
    EXPECT_EQ(cb->enters, 0);
    (void)b;
}

TEST_F(TriggerTest, HandlerMayDeactivateTheOtherSide) {
    auto* player = Body("player", {0, 0, 0});
    auto* coin = Volume("coin", {0, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* cc = coin->AddComponent<Counter>();
    cc->onEnter = [&] { coin->SetActive(false); };
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 1);
    EXPECT_EQ(cc->enters, 1);
    EXPECT_FALSE(coin->activeSelf());
}

TEST(TriggerShapes, OverlapTests) {
    using B = eng::Collider::Bounds;
    const B boxA{{0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, -1};
    const B boxB{{1, 0, 0}, {2, 1, 1}, {1.5f, 0.5f, 0.5f}, -1};  // touching face
    const B boxC{{1.01f, 0, 0}, {2, 1, 1}, {1.5f, 0.5f, 0.5f}, -1};
    const B sphereNear{{1.1f, 0.4f, 0.4f}, {1.3f, 0.6f, 0.6f}, {1.2f, 0.5f, 0.5f}, 0.25f};
    const B sphereFar{{1.3f, 1.3f, 1.3f}, {1.5f, 1.5f, 1.5f}, {1.4f, 1.4f, 1.4f}, 0.1f};
    EXPECT_TRUE(eng::Overlaps(boxA, boxB));
    EXPECT_FALSE(eng::Overlaps(boxA, boxC));
    EXPECT_TRUE(eng::Overlaps(boxA, sphereNear));
    EXPECT_FALSE(eng::Overlaps(sphereFar, boxA));
    EXPECT_TRUE(eng::Overlaps(sphereNear, sphereNear));
    EXPECT_FALSE(eng::Overlaps(sphereNear, sphereFar));
}

}  // namespace

namespace {

// Colliders keep their body and their bounds between frames; each kind of change that can
// alter either must still be seen: a parent moving a child volume, a shape edited in
// place, a body added to or destroyed on a volume, a volume moved under a body.
TEST_F(TriggerTest, KeptBodiesAndBoundsFollowEveryChange) {
    auto* player = Body("player", {10, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* holder = world.CreateGameObject("holder");
    auto* part = world.CreateGameObject("part", holder->transform());
    part->transform()->setLocalPosition({5, 0, 0});
    part->AddComponent<eng::BoxCollider>();
    world.Step(0.02f);
    ASSERT_EQ(pc->enters, 0);
    holder->transform()->setPosition({5, 0, 0});  // only the parent moves
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 1) << "a child volume moved by its parent";
    EXPECT_EQ(pc->lastOther, "part");

    auto* coin = Volume("coin", {20, 0, 0});
    world.Step(0.02f);
    coin->GetComponent<eng::BoxCollider>()->size = glm::vec3(30.f);  // grows over the player in place
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 2) << "a shape edited without moving";
    EXPECT_EQ(pc->lastOther, "coin");

    auto* a = Volume("a", {-20, 0, 0});
    auto* b = Volume("b", {-20.2f, 0, 0});
    auto* ca = a->AddComponent<Counter>();
    world.Step(0.02f);
    ASSERT_EQ(ca->enters, 0);
    auto* body = b->AddComponent<eng::Rigidbody>();
    world.Step(0.02f);
    EXPECT_EQ(ca->enters, 1) << "a body added to a volume";
    world.DestroyImmediate(body);
    b->transform()->setPosition({-40, 0, 0});
    world.Step(0.02f);
    b->transform()->setPosition({-20.2f, 0, 0});
    world.Step(0.02f);
    EXPECT_EQ(ca->enters, 1) << "a destroyed body no longer counts";
    b->transform()->SetParent(player->transform(), true);
    world.Step(0.02f);
    EXPECT_EQ(ca->enters, 2) << "a volume moved under a body belongs to it";
}

// Several contacts starting in one frame are delivered in the creation order of the pairs.
TEST_F(TriggerTest, ContactsOfOneFrameArriveInCreationOrder) {
    std::vector<std::string> seen;
    struct Recorder : eng::Behaviour {
        std::vector<std::string>* seen = nullptr;
        void OnTriggerEnter(eng::Collider& other) override {
            seen->push_back(gameObject()->name() + ">" + other.gameObject()->name());
        }
    };
    auto* v1 = Volume("v1", {0, 0, 0});
    auto* b1 = Body("b1", {50, 0, 0});
    auto* v2 = Volume("v2", {0, 0, 0});
    auto* b2 = Body("b2", {60, 0, 0});
    for (auto* go : {v1, b1, v2, b2}) go->AddComponent<Recorder>()->seen = &seen;
    world.Step(0.02f);
    ASSERT_TRUE(seen.empty());
    b2->transform()->setPosition({0, 0, 0});
    b1->transform()->setPosition({0, 0, 0});
    world.Step(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"v1>b1", "b1>v1", "v1>b2", "b2>v1", "b1>v2", "v2>b1", "b1>b2", "b2>b1",
                                              "v2>b2", "b2>v2"}));
}

}  // namespace
