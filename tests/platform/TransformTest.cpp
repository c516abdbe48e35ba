#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include "platform/World.h"

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_LT(glm::length(a - b), eps) << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y
                                       << "," << b.z << ")";
}

TEST(Transform, EulerAnglesApplyZThenXThenY) {
    // Yaw turns forward towards +x; pitch turns forward downwards; roll turns up towards -x.
    ExpectNear(eng::EulerToQuat({0, 90, 0}) * eng::dir::forward, {1, 0, 0});
    ExpectNear(eng::EulerToQuat({90, 0, 0}) * eng::dir::forward, {0, -1, 0});
    ExpectNear(eng::EulerToQuat({0, 0, 90}) * eng::dir::up, {-1, 0, 0});
    // With z applied first, a roll then yaw differs from yaw then roll.
    const glm::quat q = eng::EulerToQuat({0, 90, 90});
    ExpectNear(q * eng::dir::up, glm::angleAxis(glm::radians(90.f), eng::dir::up) *
                                     (glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)) * eng::dir::up));
}

TEST(Transform, EulerRoundTripsIntoZeroTo360) {
    const glm::vec3 cases[] = {{0, 45, 0}, {0, -45, 0}, {40, 0, 0}, {25, 180, 0}, {-90, 90, 0}, {10, 20, 30}};
    for (glm::vec3 e : cases) {
        const glm::vec3 back = eng::QuatToEuler(eng::EulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
        const float d = glm::abs(glm::dot(eng::EulerToQuat(back), eng::EulerToQuat(e)));
        EXPECT_NEAR(d, 1.f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    ExpectNear(eng::QuatToEuler(eng::EulerToQuat({0, -45, 0})), {0, 315, 0}, 1e-3f);
}

TEST(Transform, WorldPoseFollowsParentsAndSetParentKeepsWhatItIsAsked) {
    eng::World world;
    auto* parent = world.CreateGameObject("parent")->transform();
    parent->setLocalPosition({1, 2, 3});
    parent->setLocalEulerAngles({0, 90, 0});
    parent->setLocalScale(glm::vec3(2.f));
    auto* child = world.CreateGameObject("child")->transform();
    child->setPosition({5, 0, 0});
    child->SetParent(parent, true);
    ExpectNear(child->position(), {5, 0, 0});
    ExpectNear(child->lossyScale(), {1, 1, 1});

    auto* other = world.CreateGameObject("other")->transform();
    other->setLocalPosition({0, 0, 1});
    other->SetParent(parent, false);
    ExpectNear(other->localPosition(), {0, 0, 1});
    ExpectNear(other->position(), glm::vec3(1, 2, 3) + glm::vec3(2, 0, 0));

    other->setPosition({0, 0, 0});
    ExpectNear(other->position(), {0, 0, 0});
    other->setRotation(eng::EulerToQuat({0, 45, 0}));
    ExpectNear(other->eulerAngles(), {0, 45, 0}, 1e-3f);
    ExpectNear(other->localEulerAngles(), {0, 315, 0}, 1e-3f);
}

TEST(Transform, ParentCyclesAreRefused) {
    eng::World world;
    auto* a = world.CreateGameObject("a")->transform();
    auto* b = world.CreateGameObject("b", a)->transform();
    a->SetParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
}

}  // namespace
