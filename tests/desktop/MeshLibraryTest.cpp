// The mesh shader fades a vertex by how far its normal's length passes a unit: the blob
// shadow's disc uses that for its soft edge, and every other shape must stay unfaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/desktop/DrawList.h"
#include "platform/desktop/MeshLibrary.h"

namespace eng::desktop {
namespace {

float Opacity(const MeshVertex& v) { return std::clamp(2.f - glm::length(v.normal), 0.f, 1.f); }

TEST(MeshLibrary, EveryUnitShapeIsDrawnFullyOpaque) {
    for (int s = 0; s < kShapeCount; ++s) {
        const std::vector<MeshVertex> verts = BuildUnitShape(static_cast<MeshShape>(s));
        ASSERT_FALSE(verts.empty()) << "shape " << s;
        for (const MeshVertex& v : verts) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-5f) << "shape " << s;
    }
}

TEST(MeshLibrary, TheShadowDiscIsSolidInsideAndFadesSmoothlyToTheRim) {
    const std::vector<MeshVertex> disc = BuildShadowDisc();
    ASSERT_EQ(disc.size() % 3, 0u);
    float area = 0.f, rim = 0.f;
    for (size_t i = 0; i < disc.size(); i += 3) {
        const glm::vec3 a = disc[i].position, b = disc[i + 1].position, c = disc[i + 2].position;
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    for (const MeshVertex& v : disc) {
        const float r = glm::length(glm::vec2(v.position.x, v.position.z));
        ASSERT_EQ(v.position.y, 0.f);
        ASSERT_LE(r, 1.f + 1e-5f);
        EXPECT_GT(v.normal.y, 0.f) << "faces up, so it is lit like the ground under it";
        const float t = std::clamp((r - 0.25f) / 0.75f, 0.f, 1.f);
        EXPECT_NEAR(Opacity(v), 1.f - t * t * (3.f - 2.f * t), 1e-5f) << "at r = " << r;
        rim = std::max(rim, r);
    }
    EXPECT_NEAR(rim, 1.f, 1e-5f);
    // The whole disc is covered, without overlaps that would darken twice.
    EXPECT_NEAR(area, std::numbers::pi_v<float>, 0.05f * std::numbers::pi_v<float>);
    EXPECT_LT(area, std::numbers::pi_v<float>);
}

}  // namespace
}  // namespace eng::desktop
