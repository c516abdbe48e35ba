#include <gtest/gtest.h>

#include <string>

#include "platform/Presentation.h"
#include "presentation/GameCameraManager.h"
#include "stage/PlayerUnit.h"
#include "tests/support/StageFixture.h"

namespace {

// Where the two possible next floors of the player's floor land on screen, relative to the
// player, in the camera's current framing.
struct StepsOnScreen {
    glm::vec2 left;
    glm::vec2 right;
};

StepsOnScreen ProjectSteps(StageFixture& f) {
    eng::Camera* cam = eng::Camera::main();
    const PlayerUnit* player = f.player();
    const RoadFloorData* floor = f.main().FindRoadData(player->CurrFloor);
    eng::Transform* road = f.scene().roadParent.get();
    const glm::vec3 at = cam->WorldToScreenPoint(player->transform()->position());
    const auto onScreen = [&](glm::vec3 local) {
        return glm::vec2(cam->WorldToScreenPoint(road->TransformPoint(local + eng::dir::up * 0.25f))) - glm::vec2(at);
    };
    return {onScreen(floor->GetNextLeftPos()), onScreen(floor->GetNextRightPos())};
}

// A left step must read as up-left and a right step as up-right, as mirror images about the
// vertical through the character: a player tells the sides apart by the screen alone. The
// lobby shows the same road from its foot, so the first tap goes where the lobby showed it.
TEST(RoadFraming, LeftAndRightStepsAreMirrorImagesAboutTheVerticalThroughTheCharacter) {
    struct Case {
        int stage;
        int width, height;
        bool inGame;
    };
    const Case cases[] = {{1, 360, 640, true}, {9, 960, 540, true}, {15, 1080, 1920, true},
                          {1, 360, 640, false}, {9, 960, 540, false}};
    for (const Case& c : cases) {
        const std::string what = "stage " + std::to_string(c.stage) + " at " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + (c.inGame ? " in game" : " in the lobby");
        StageFixture f({.stage = c.stage});
        f.world().input().SetScreenSize(c.width, c.height);
        if (c.inGame) f.PressStart();
        ASSERT_NE(f.player(), nullptr) << what;
        if (!c.inGame) {
            ASSERT_TRUE(f.scene().camera->IsLobbyMode()) << what;
            // The character stands at the road's foot, in the middle of the view and clear of
            // its edges, with the road climbing behind it.
            const glm::vec3 at = eng::Camera::main()->WorldToScreenPoint(f.player()->transform()->position());
            EXPECT_NEAR(at.x, 0.5f * static_cast<float>(c.width), 0.02f * static_cast<float>(c.width)) << what;
            EXPECT_GT(at.y, 0.3f * static_cast<float>(c.height)) << what;
            EXPECT_LT(at.y, 0.7f * static_cast<float>(c.height)) << what;
        }
        const StepsOnScreen s = ProjectSteps(f);
        const float tolerance = 1e-3f * static_cast<float>(c.height);
        EXPECT_LT(s.left.x, -0.02f * static_cast<float>(c.width)) << what << ": a left step goes left";
        EXPECT_GT(s.right.x, 0.02f * static_cast<float>(c.width)) << what << ": a right step goes right";
        EXPECT_GT(s.left.y, 0.02f * static_cast<float>(c.height)) << what << ": both climb the screen";
        EXPECT_NEAR(s.left.x, -s.right.x, tolerance) << what << ": mirrored sideways";
        EXPECT_NEAR(s.left.y, s.right.y, tolerance) << what << ": at the same height";
    }
}

}  // namespace
