/*
 * Checks rotations, parenting and cached world poses of transforms within small tolerances. Local
 * poses apply scale, then rotation, then translation, and parents apply after their children.
 * ComposedWorld rebuilds a world matrix from the local poses alone and is the reference for the
 * cached one. The change test applies its steps in sequence to one hierarchy, so each step starts
 * from the pose the one before it left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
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
    // The roll takes up to (-1, 0, 0) and the yaw then carries it to (0, 0, 1). With the yaw
    // first, up would not move until the roll, and the result would be (-1, 0, 0).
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
        // q and -q are the same rotation, and at a pitch of -90 several angle triples give one
        // rotation. The absolute dot product of the quaternions is therefore compared instead of
        // the angles; 1 means equal.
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
    // Keeping the world pose means new local values: under a parent scaled by 2, the child's own
    // scale must become 0.5 for lossyScale to stay 1.
    child->SetParent(parent, true);
    ExpectNear(child->position(), {5, 0, 0});
    ExpectNear(child->lossyScale(), {1, 1, 1});

    auto* other = world.CreateGameObject("other")->transform();
    other->setLocalPosition({0, 0, 1});
    // Here the local values stay and the world pose moves. (0, 0, 1) is doubled to (0, 0, 2),
    // turned by the yaw to (2, 0, 0) and added to the parent's position, giving (3, 2, 3).
    other->SetParent(parent, false);
    ExpectNear(other->localPosition(), {0, 0, 1});
    ExpectNear(other->position(), glm::vec3(1, 2, 3) + glm::vec3(2, 0, 0));

    other->setPosition({0, 0, 0});
    ExpectNear(other->position(), {0, 0, 0});
    // A world yaw of 45 under a parent turned by 90 leaves a local yaw of -45, read back as 315.
    other->setRotation(eng::EulerToQuat({0, 45, 0}));
    ExpectNear(other->eulerAngles(), {0, 45, 0}, 1e-3f);
    ExpectNear(other->localEulerAngles(), {0, 315, 0}, 1e-3f);
}

TEST(Transform, ParentCyclesAreRefused) {
    eng::World world;
    auto* a = world.CreateGameObject("a")->transform();
    auto* b = world.CreateGameObject("b", a)->transform();
    // b is already under a, so this would close a loop, and a walk up the parents such as the one
    // in ComposedWorld would never end.
    a->SetParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
}

}  // namespace

namespace {

// The world matrix composed from the local poses, without any cached state.
glm::mat4 ComposedWorld(const eng::Transform* t) {
    glm::mat4 m(1.f);
    for (; t; t = t->parent()) {
        const glm::mat4 local = glm::translate(glm::mat4(1.f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                                glm::scale(glm::mat4(1.f), t->localScale());
        // The parent goes on the left, so a point passes through the leaf's own pose first and the
        // root's last. A null t gives the identity.
        m = local * m;
    }
    return m;
}

// World poses are kept between reads; every kind of change anywhere up the chain must reach
// the leaf's next read, also when the leaf was read in between and when a change lands on a
// transform whose subtree is already waiting to be rebuilt.
TEST(Transform, CachedWorldPoseFollowsEveryChangeUpTheChain) {
    eng::World world;
    auto* root = world.CreateGameObject("root")->transform();
    auto* mid = world.CreateGameObject("mid", root)->transform();
    auto* leaf = world.CreateGameObject("leaf", mid)->transform();
    auto* other = world.CreateGameObject("other")->transform();
    other->setLocalPosition({0, -5, 2});
    leaf->setLocalPosition({1, 0, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"root moves", [&] { root->setLocalPosition({3, 1, 0}); }},
        {"mid turns", [&] { mid->setLocalEulerAngles({0, 90, 0}); }},
        {"root scales", [&] { root->setLocalScale({2, 2, 2}); }},
        {"root then mid change before a read", [&] {
             // This already leaves the leaf's pose out of date; the change to mid that follows
             // must not be lost because of that.
             root->setLocalRotation(eng::EulerToQuat({30, 0, 0}));
             mid->TranslateLocal({0, 0, 1});
         }},
        {"mid moves to another parent", [&] { mid->SetParent(other, false); }},
        {"the new parent moves", [&] { other->setLocalPosition({4, 4, 4}); }},
        {"mid placed in world space", [&] { mid->setPosition({1, 2, 3}); }},
        {"mid detached keeping its pose", [&] { mid->SetParent(nullptr, true); }},
    };
    for (const Change& c : changes) {
        (void)leaf->position();  // cache the pose before the change
        const uint32_t before = leaf->worldChangeCount();
        c.apply();
        // Detaching with the pose kept leaves the leaf where it was, yet must move the count too,
        // so a new count says only that the pose may differ.
        EXPECT_NE(leaf->worldChangeCount(), before) << c.what;
        const glm::mat4 want = ComposedWorld(leaf);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(leaf->localToWorldMatrix()[col][row], want[col][row], 1e-4f) << c.what;
        ExpectNear(leaf->position(), glm::vec3(want[3]));
        ExpectNear(leaf->TransformPoint({0, 1, 0}), glm::vec3(want * glm::vec4(0, 1, 0, 1)));
        ExpectNear(leaf->InverseTransformPoint(leaf->TransformPoint({2, 0, 1})), {2, 0, 1});
    }
    // A pose that does not change keeps its count, so readers can skip it.
    const uint32_t still = leaf->worldChangeCount();
    (void)leaf->position();
    other->setLocalPosition(other->localPosition());
    EXPECT_EQ(leaf->worldChangeCount(), still) << "other is no longer an ancestor";
}

}  // namespace
