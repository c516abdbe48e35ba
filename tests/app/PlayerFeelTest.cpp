#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "library/VexorTweenPunchScale.h"
#include "platform/Presentation.h"
#include "presentation/GameCameraManager.h"
#include "stage/PlayerUnit.h"
#include "tests/support/StageFixture.h"

namespace {

eRoadType WrongCell(StageFixture& f) {
    const RoadFloorData* floor = f.main().FindRoadData(f.player()->CurrFloor);
    return f.RoadIsRight() ? floor->NextLeft : floor->NextRight;
}

// Climbs the road until the cell beside the next floor is of the given kind.
bool ClimbUntilWrongCellIs(StageFixture& f, eRoadType kind) {
    for (int i = 0; i < 200 && !f.Ended(); ++i) {
        if (!f.RunUntil([&] { return !f.player()->IsMoveLock; }, 2.f)) return false;
        if (WrongCell(f) == kind) return true;
        f.TapRoad();
        f.RunFor(0.3f);
    }
    return false;
}

TEST(PlayerFeel, ALandingSquashesTheBodyWhichSpringsBackToItsOwnShape) {
    StageFixture f({.stage = 1});
    f.PressStart();
    VexorTweenPunchScale* squash = f.player()->DctLandSquash.get();
    ASSERT_NE(squash, nullptr) << "the player template sets the landing squash";
    eng::Transform* body = squash->transform();
    f.TapRoad();
    float lowest = 1.f, widest = 1.f;
    for (int i = 0; i < 60; ++i) {
        f.Step();
        lowest = std::min(lowest, body->localScale().y);
        widest = std::max(widest, body->localScale().x);
    }
    EXPECT_LT(lowest, 0.9f) << "flattened on landing";
    EXPECT_GT(widest, 1.1f) << "and wider";
    EXPECT_NEAR(body->localScale().y, 1.f, 1e-4f) << "back to its own shape";
    EXPECT_NEAR(body->localScale().x, 1.f, 1e-4f);
}

// A lost run must read in the world: into an empty cell the character tumbles away, into an
// obstacle it bursts; either way the view jolts and then comes to rest as if it had not.
TEST(PlayerFeel, AFallOrACrashJoltsTheViewAndLeavesNoDrift) {
    struct Case {
        eRoadType wrongCell;
        bool playerShown;  // a crash takes the character away in a burst
    };
    for (const Case c : {Case{eRoadType::None, true}, Case{eRoadType::Obstacle, false}}) {
        const std::string what = c.wrongCell == eRoadType::None ? "into an empty cell" : "into an obstacle";
        StageFixture f({.stage = 2});
        f.PressStart();
        ASSERT_TRUE(ClimbUntilWrongCellIs(f, c.wrongCell)) << what;
        GameCameraManager* cam = f.scene().camera.get();
        f.TapWrong();
        // The pose the camera held in the frame before the jolt began.
        glm::vec3 before = cam->transform()->position();
        ASSERT_TRUE(f.RunUntil(
            [&] {
                if (cam->IsShaking()) return true;
                before = cam->transform()->position();
                return false;
            },
            1.f))
            << what << ": the view jolts";
        ASSERT_TRUE(f.Ended()) << what;
        EXPECT_EQ(f.player()->gameObject()->activeSelf(), c.playerShown) << what;
        if (c.playerShown) {
            const auto* animator = f.player()->GetComponent<eng::Animator>();
            ASSERT_NE(animator, nullptr);
            EXPECT_EQ(animator->currentState(), "falling") << what << ": it tumbles as it drops";
        }
        float farthest = 0.f;
        while (cam->IsShaking()) {
            farthest = std::max(farthest, glm::length(cam->transform()->position() - before));
            f.Step();
        }
        EXPECT_GT(farthest, 0.02f) << what << ": the jolt shows";
        f.RunFor(3.f);
        // A cleared target froze the camera where it was; a kept one (the burst character's
        // last place) is eased to as ever. Either way the jolt leaves nothing behind.
        const glm::vec3 rest = cam->GetTarget() ? cam->GetTargetPosition(false) : before;
        EXPECT_LT(glm::length(cam->transform()->position() - rest), 1e-3f) << what;
    }
}

}  // namespace
