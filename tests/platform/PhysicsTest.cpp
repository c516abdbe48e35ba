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
