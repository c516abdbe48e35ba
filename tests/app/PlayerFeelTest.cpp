#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "library/VexorTweenPunchScale.h"
#include "platform/Presentation.h"
#include "presentation/GameCameraManager.h"
#include "stage/EnemyUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/SheepUnit.h"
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

// Every unit that hops the road lands flattened and wide and springs back to its own shape.
TEST(PlayerFeel, EveryUnitSquashesOnLandingAndSpringsBackToItsOwnShape) {
    struct Case {
        const char* unit;
        int stage;
        std::function<VexorTweenPunchScale*(StageFixture&)> squash;
    };
    const Case cases[] = {
        {"player", 1, [](StageFixture& f) { return f.player()->DctLandSquash.get(); }},
        {"chaser", 2, [](StageFixture& f) { return f.main().Enemy->DctLandSquash.get(); }},
        {"sheep", 4, [](StageFixture& f) { return f.main().SheepList.at(0)->DctLandSquash.get(); }},
        {"racer", 9, [](StageFixture& f) { return f.main().RacerList.at(0)->DctLandSquash.get(); }},
    };
    for (const Case& c : cases) {
        StageFixture f({.stage = c.stage});
        f.PressStart();
        VexorTweenPunchScale* squash = c.squash(f);
        ASSERT_NE(squash, nullptr) << c.unit << ": the template sets the landing squash";
        eng::Transform* body = squash->transform();
        f.TapRoad();  // the first jump releases the other units
        float lowest = 1.f, widest = 1.f;
        for (int i = 0; i < 180; ++i) {
            f.Step();
            lowest = std::min(lowest, body->localScale().y);
            widest = std::max(widest, body->localScale().x);
        }
        EXPECT_LT(lowest, 0.9f) << c.unit << ": flattened on landing";
        EXPECT_GT(widest, 1.1f) << c.unit << ": and wider";
        ASSERT_TRUE(f.RunUntil([&] { return !squash->IsTweening(); }, 2.f)) << c.unit;
        EXPECT_NEAR(body->localScale().y, 1.f, 1e-4f) << c.unit << ": back to its own shape";
        EXPECT_NEAR(body->localScale().x, 1.f, 1e-4f) << c.unit;
    }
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
