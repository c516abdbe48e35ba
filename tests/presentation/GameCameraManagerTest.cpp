/*
 * Checks the camera rig from BuildCameraRig: its lobby and in-game framings, how it eases after a
 * target, its scrolling background, theme materials and shake, followed by the sea and the
 * billboards that depend on player and camera. CameraWorld gives each test a new world and rig,
 * and ThemeWorld adds a ResourceManager with materials. The order of calls matters throughout:
 * SetCamMode snaps to a framing when a target is set, but without one it changes just the flag and
 * the picture, and the pose then eases during later frames once a target exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/CameraRig.h"
#include "presentation/Billboard.h"
#include "presentation/GameCameraManager.h"
#include "presentation/ResourceManager.h"
#include "presentation/SeaPosManager.h"
#include "stage/PlayerUnit.h"

namespace {

// The camera covers three times the frame time of its remaining way, so one such frame closes 3 /
// 60 = 5% of the gap.
constexpr float kFrame = 1.f / 60.f;
constexpr float kEps = 1e-3f;

// Compares each axis alone, so eps bounds a component and not the distance. Euler angles are
// compared as plain numbers: 359.999 would not match 0.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float eps, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

struct CameraWorld : ::testing::Test {
    // Declared first because the members below are built from it, in this order.
    eng::World world;
    GameCameraManager* mng = BuildCameraRig(world);
    eng::Camera* cam = mng->GetComponent<eng::Camera>();
    eng::Transform* camT = mng->transform();
    eng::Transform* target = world.CreateGameObject("Target")->transform();

    // Reads by place in the list, not by piece: once a cycle has rotated the list, entry 0 is
    // another piece.
    glm::vec3 PieceZ() const {
        return {mng->TransBgList[0]->localPosition().z, mng->TransBgList[1]->localPosition().z,
                mng->TransBgList[2]->localPosition().z};
    }
};

TEST_F(CameraWorld, RigIsTheTaggedOrthographicMainCameraPlacedInLobbyFramingAtCreation) {
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(eng::Camera::main(), cam);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2.2f);
    // The lobby offset is (0, 1, -2), as the snap in a later test shows; creation alone adds 0.25
    // to its height.
    ExpectNear(camT->position(), {0.f, 1.25f, -2.f}, kEps, "lobby offset raised by a quarter");
    ExpectNear(camT->eulerAngles(), {25.f, 0.f, 0.f}, kEps, "lobby angles");
    EXPECT_FALSE(mng->IsLobbyMode()) << "creation leaves the in-game flag until the lobby sets its mode";
    ASSERT_EQ(mng->TransBgList.size(), 3u);
    ASSERT_TRUE(mng->GoBgImg);
    ASSERT_TRUE(mng->RenderBgGradient);
    for (const auto& piece : mng->TransBgList) {
        ASSERT_TRUE(piece);
        auto* shape = piece->GetComponent<eng::MeshRenderer>();
        ASSERT_NE(shape, nullptr);
        EXPECT_FLOAT_EQ(shape->size.z * piece->localScale().z, GameCameraManager::kBgPieceLength);
    }
    // Equal gaps between neighbours put the third piece 43.9 beyond the first, the distance a
    // finished scrolling cycle relies on.
    EXPECT_NEAR(PieceZ()[1] - PieceZ()[0], 21.95f, kEps);
    EXPECT_NEAR(PieceZ()[2] - PieceZ()[1], 21.95f, kEps);
}

// The rig's sun turns with the camera, so in both of the stage's framings it falls on screen
// from the upper left and from the viewer's side: it travels right, down the screen and away.
TEST_F(CameraWorld, TheRigsSunFallsFromTheUpperLeftOfTheViewInBothFramings) {
    // Both framings are turned before SetTarget and SetCamMode, so the snaps in the loop use the
    // turned values.
    TurnInGameFramingAlongRoad(*mng);
    TurnLobbyFramingAlongRoad(*mng);
    const eng::Light* sun = mng->GetComponentInChildren<eng::Light>();
    ASSERT_NE(sun, nullptr);
    EXPECT_GT(sun->intensity, 0.f);
    mng->SetTarget(target);
    for (const bool lobby : {true, false}) {
        SCOPED_TRACE(lobby ? "lobby" : "in game");
        mng->SetCamMode(lobby);
        // Takes the sun's forward direction into the camera's own axes, where x points right, y up
        // and z away from the viewer. A light from the upper left therefore has a positive x and a
        // negative y.
        const glm::vec3 inView =
            glm::inverse(camT->rotation()) * (sun->transform()->rotation() * glm::vec3(0.f, 0.f, 1.f));
        EXPECT_GT(inView.x, 0.3f) << "from the left";
        EXPECT_LT(inView.y, -0.3f) << "from above";
        EXPECT_GT(inView.z, 0.2f) << "from the viewer's side";
        // The tops of the floors catch the most light, their faces turned right none.
        const glm::vec3 travel = sun->transform()->rotation() * glm::vec3(0.f, 0.f, 1.f);
        // The light on a face is minus the dot product of the travel direction and the face's
        // normal. For a top that is -travel.y, compared here with the face looking along -z; for
        // the face along +x the result must not exceed zero, which means unlit.
        EXPECT_GT(-travel.y, -glm::dot(travel, glm::vec3(0.f, 0.f, -1.f))) << "top over the left face";
        EXPECT_LE(-glm::dot(travel, glm::vec3(1.f, 0.f, 0.f)), 0.f) << "the right face in shade";
    }
}

// The lobby stands in the theme's country too: the land's pieces show in both framings and
// only the picture is kept for the game.
TEST_F(CameraWorld, TheLandShowsInBothFramingsThePictureOnlyInGame) {
    mng->SetTarget(target);
    // Returns to the lobby at the end, so the picture has to be hidden again after it has been
    // shown.
    for (const bool lobby : {true, false, true}) {
        SCOPED_TRACE(lobby ? "lobby" : "in game");
        mng->SetCamMode(lobby);
        for (const auto& piece : mng->TransBgList) EXPECT_TRUE(piece->gameObject()->activeInHierarchy());
        EXPECT_EQ(mng->GoBgImg->activeInHierarchy(), !lobby);
        std::vector<eng::MeshRenderer*> shapes;
        // The flag includes inactive objects; without it the list would be empty in the lobby,
        // where the picture is switched off.
        mng->GoBgImg->GetComponentsInChildren<eng::MeshRenderer>(shapes, true);
        EXPECT_FALSE(shapes.empty()) << "the picture shows something";
    }
}

TEST_F(CameraWorld, SwitchingFramingWithATargetSnapsAndThenEasesAfterTheMovingTarget) {
    target->setPosition({3.f, 5.f, 7.f});
    mng->SetTarget(target);
    // Snaps without a Step: the target at (3, 5, 7) plus the in-game offset (0, 10, -7.5) gives
    // (3, 15, -0.5).
    mng->SetCamMode(false);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.f);
    ExpectNear(camT->position(), {3.f, 15.f, -0.5f}, kEps, "in-game offset");
    ExpectNear(camT->eulerAngles(), {40.f, 0.f, 0.f}, kEps, "in-game angles");
    EXPECT_TRUE(mng->GoBgImg->activeSelf());

    target->setPosition({2.f, 5.5f, 8.f});
    world.Step(0.1f);  // factor 0.3
    // The goal is now (2, 15.5, 0.5), and 30% of the way there is (2.7, 15.15, -0.2).
    ExpectNear(camT->position(), glm::vec3(3.f, 15.f, -0.5f) + (glm::vec3(2.f, 15.5f, 0.5f) - glm::vec3(3.f, 15.f, -0.5f)) * 0.3f,
               kEps, "one eased frame");
    // 300 frames that each leave 95% of the gap reduce it to less than a millionth.
    world.RunFor(5.f, kFrame);
    ExpectNear(camT->position(), {2.f, 15.5f, 0.5f}, 0.01f, "caught up");

    mng->SetCamMode(true);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2.2f);
    ExpectNear(camT->position(), {2.f, 6.5f, 6.f}, kEps, "lobby offset, without the creation's quarter");
    ExpectNear(camT->eulerAngles(), {25.f, 0.f, 0.f}, kEps, "lobby angles");
    EXPECT_FALSE(mng->GoBgImg->activeSelf()) << "the picture shows only in in-game framing";
}

TEST_F(CameraWorld, WithoutATargetOnlyTheFlagAndThePictureChangeUntilOneIsSet) {
    const glm::vec3 start = camT->position();
    mng->SetCamMode(false);
    mng->SetCamMode(true);
    EXPECT_TRUE(mng->IsLobbyMode());
    EXPECT_FALSE(mng->GoBgImg->activeSelf());
    world.RunFor(1.f, kFrame);
    ExpectNear(camT->position(), start, 1e-5f, "no target, no move");
    // Still the size from creation: neither switch above had a target to apply a framing for.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2.2f);

    mng->SetCamMode(false);
    EXPECT_TRUE(mng->GoBgImg->activeSelf());
    world.RunFor(1.f, kFrame);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2.2f) << "the size waits for a target too";
    target->setPosition({1.f, 2.f, 3.f});
    // Set through the field, without SetTarget or another SetCamMode. The framing chosen earlier
    // must still be taken up, by easing and not by a snap.
    mng->Target = target;
    world.RunFor(6.f, kFrame);
    EXPECT_NEAR(cam->orthographicSize, 6.f, 0.01f);
    ExpectNear(camT->position(), {1.f, 12.f, -4.5f}, 0.01f, "eased to the framing");
    ExpectNear(camT->eulerAngles(), {40.f, 0.f, 0.f}, 0.01f, "eased to the angles");
}

TEST_F(CameraWorld, ClearingTheTargetFreezesPositionAnglesAndSize) {
    mng->SetTarget(target);
    mng->SetCamMode(false);
    // Cleared before the mode changes, so the switch to the lobby cannot snap and the size stays
    // at 6.
    mng->SetTarget(nullptr);
    mng->SetCamMode(true);  // the size would now ease towards 2.2
    const glm::vec3 pos = camT->position();
    world.RunFor(1.f, kFrame);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.f);
    ExpectNear(camT->position(), pos, 1e-5f, "frozen");
    ExpectNear(camT->eulerAngles(), {40.f, 0.f, 0.f}, kEps, "frozen angles");

    // A destroyed target counts as cleared.
    eng::Transform* gone = world.CreateGameObject("Gone")->transform();
    mng->SetTarget(gone);
    // No frame runs between setting this target and destroying it; one would already have eased
    // the size away from 6 towards the lobby's 2.2.
    world.DestroyImmediate(gone->gameObject());
    world.RunFor(0.5f, kFrame);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.f);
}

TEST_F(CameraWorld, EasingFactorIsThreeTimesTheFrameAndNeverMoreThanOne) {
    struct Case {
        float dt;
        float factor;
    };
    // The factor is 3 * dt, capped at 1: 0.1 gives 0.3, 1/3 just reaches the goal, and 0.5 and 2
    // would give 1.5 and 6 and overshoot without the cap.
    const Case cases[] = {{0.1f, 0.3f}, {1.f / 3.f, 1.f}, {0.5f, 1.f}, {2.f, 1.f}};
    for (const Case& c : cases) {
        // Without a target SetCamMode sets the flag and does not snap, so the start values below
        // are not overwritten. The target comes back last, just before the single step.
        mng->SetTarget(nullptr);
        mng->SetCamMode(false);
        cam->orthographicSize = 2.f;
        camT->setPosition({0.f, 0.f, 0.f});
        camT->setEulerAngles({10.f, 0.f, 0.f});
        mng->SetTarget(target);
        world.Step(c.dt);
        // For 0.1 the size goes from 2 to 3.2 and the angle from 10 to 19.
        EXPECT_NEAR(cam->orthographicSize, 2.f + 4.f * c.factor, kEps) << c.dt;
        ExpectNear(camT->position(), glm::vec3(0.f, 10.f, -7.5f) * c.factor, kEps, "dt " + std::to_string(c.dt));
        EXPECT_NEAR(camT->eulerAngles().x, 10.f + 30.f * c.factor, kEps) << c.dt;
    }
}

TEST_F(CameraWorld, OneScrollingCycleMovesTheFirstPieceAheadAndToTheBackOfTheList) {
    mng->BgTweenDuration = 2.f;
    // Taken before any scrolling, because the list is reordered while the pieces themselves stay
    // the same.
    eng::Transform* first = mng->TransBgList[0].get();
    eng::Transform* second = mng->TransBgList[1].get();
    eng::Transform* third = mng->TransBgList[2].get();
    const glm::vec3 z0 = PieceZ();
    const float x0 = first->localPosition().x;

    world.RunFor(1.f, kFrame);
    // Half of a two-second cycle moves each of the three pieces back by 21.95 / 2 = 10.975.
    ExpectNear(PieceZ(), z0 - glm::vec3(21.95f * 0.5f), 0.05f, "linear creep at half a cycle");

    // The extra frame makes sure the end of the cycle has been passed, whatever rounding the
    // summed frame times bring.
    world.RunFor(1.f + kFrame, kFrame);
    EXPECT_EQ(mng->TransBgList[0].get(), second);
    EXPECT_EQ(mng->TransBgList[1].get(), third);
    EXPECT_EQ(mng->TransBgList[2].get(), first);
    // Two piece lengths beyond its start, which is where the third piece began: the place left
    // free at the far end once the others have moved up.
    EXPECT_NEAR(first->localPosition().z, z0[0] + 43.9f, 0.05f);
    EXPECT_FLOAT_EQ(first->localPosition().x, x0) << "only z moves";
    EXPECT_NEAR(second->localPosition().z, z0[0], 0.05f);
    EXPECT_NEAR(third->localPosition().z, z0[1], 0.05f);

    // The scrolling goes on: the next cycle is carried by the new first piece.
    world.RunFor(2.f + 2 * kFrame, kFrame);
    EXPECT_EQ(mng->TransBgList[0].get(), third);
    EXPECT_EQ(mng->TransBgList[2].get(), second);
    // The wider tolerance leaves room for the two spare frames, in which a piece can creep up to
    // 10.975 / 30, about 0.37.
    EXPECT_NEAR(second->localPosition().z, z0[2], 0.4f) << "two cycles: back where the third piece began";
    EXPECT_NEAR(PieceZ()[1] - PieceZ()[0], 21.95f, 0.01f) << "the pieces stay end to end";
    EXPECT_NEAR(PieceZ()[2] - PieceZ()[1], 21.95f, 0.01f);
}

// Adds the theme materials to the rig. The tests compare with mats, which stays whole while one of
// them shortens or empties the lists held by the ResourceManager.
struct ThemeWorld : CameraWorld {
    ResourceManager* res = world.CreateGameObject("Resources")->AddComponent<ResourceManager>();
    ThemeMaterials mats = CreateThemeMaterials(world);
    eng::MeshRenderer* hidden = nullptr;

    void SetUp() override {
        res->MatBgGradientList = mats.gradients;
        res->MatBgImgList = mats.images;
        // Placed under the middle piece and switched off, so a theme that reached just the active
        // renderers would leave it undressed.
        eng::GameObject* off = world.CreateGameObject("Hidden", mng->TransBgList[1].get());
        hidden = off->AddComponent<eng::MeshRenderer>();
        off->SetActive(false);
    }

    // The flag takes in inactive children, so the hidden renderer is among those compared.
    std::vector<eng::Renderer*> PieceRenderers() const {
        std::vector<eng::Renderer*> out;
        for (const auto& piece : mng->TransBgList) piece->gameObject()->GetComponentsInChildren<eng::Renderer>(out, true);
        return out;
    }
};

TEST_F(ThemeWorld, ThemeMaterialsAreSevenPerListWithDistinctNames) {
    ASSERT_EQ(mats.gradients.size(), 7u);
    ASSERT_EQ(mats.images.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // Both pointers have to be checked with ASSERT, since the names are read through them
        // below.
        ASSERT_NE(mats.gradients[i], nullptr);
        ASSERT_NE(mats.images[i], nullptr);
        EXPECT_NE(mats.gradients[i], mats.images[i]);
        EXPECT_NE(mats.gradients[i]->name, mats.images[i]->name);
    }
}

TEST_F(ThemeWorld, SetThemeDressesTheGradientAndEveryRendererOfEveryPieceInactiveOnesIncluded) {
    // Themes count from 1 and the lists from 0: theme 4 uses entry 3. The values cover both ends
    // of the seven and the middle.
    for (int theme : {1, 4, 7}) {
        mng->SetTheme(theme);
        EXPECT_EQ(mng->RenderBgGradient->sharedMaterial(), mats.gradients[static_cast<size_t>(theme - 1)]) << theme;
        const eng::Color sky = mats.gradients[static_cast<size_t>(theme - 1)]->color();
        EXPECT_EQ(cam->backgroundColor.r, sky.r) << theme << ": the clear colour follows the sky";
        EXPECT_EQ(cam->backgroundColor.b, sky.b) << theme;
        const auto renderers = PieceRenderers();
        EXPECT_GE(renderers.size(), 7u);
        for (eng::Renderer* r : renderers)
            EXPECT_EQ(r->sharedMaterial(), mats.images[static_cast<size_t>(theme - 1)]) << theme << " " << r->name();
        EXPECT_EQ(hidden->sharedMaterial(), mats.images[static_cast<size_t>(theme - 1)]);
    }
}

TEST_F(ThemeWorld, AThemeWithoutAMaterialLeavesThatRendererAsItWas) {
    mng->SetTheme(2);
    // These would mean entries -1, 7 and -4, all outside the seven. Theme 2 was set first, so an
    // unchanged renderer can be told from one that was never dressed.
    for (int theme : {0, 8, -3}) {
        mng->SetTheme(theme);
        EXPECT_EQ(mng->RenderBgGradient->sharedMaterial(), mats.gradients[1]) << theme;
        EXPECT_EQ(cam->backgroundColor.r, mats.gradients[1]->color().r) << theme;
        for (eng::Renderer* r : PieceRenderers()) EXPECT_EQ(r->sharedMaterial(), mats.images[1]) << theme;
    }
    // A short picture list: the gradient changes, the pieces keep theirs.
    res->MatBgImgList.resize(3);
    // Entry 4 exists among the gradients but not in the picture list of three, so the two halves
    // of a theme are applied independently of each other.
    mng->SetTheme(5);
    EXPECT_EQ(mng->RenderBgGradient->sharedMaterial(), mats.gradients[4]);
    for (eng::Renderer* r : PieceRenderers()) EXPECT_EQ(r->sharedMaterial(), mats.images[1]);
    // An empty entry counts as no material.
    res->MatBgGradientList[5] = nullptr;
    mng->SetTheme(6);
    EXPECT_EQ(mng->RenderBgGradient->sharedMaterial(), mats.gradients[4]);
    // A missing piece is skipped.
    world.DestroyImmediate(mng->TransBgList[0]->gameObject());
    // Theme 3 uses entry 2, the last one left in the shortened picture list, so the remaining
    // pieces do change. The check reads piece 1 directly because entry 0 is now an empty
    // reference.
    mng->SetTheme(3);
    EXPECT_EQ(mng->TransBgList[1]->GetComponent<eng::Renderer>()->sharedMaterial(), mats.images[2]);
}

TEST(SeaPos, FollowsThePlayerAtSeaLevelOnceInitialised) {
    eng::World world;
    auto* sea = world.CreateGameObject("Sea")->AddComponent<SeaPosManager>();
    sea->transform()->setPosition({5.f, -1.f, 5.f});
    auto* player = world.CreateGameObject("Player")->AddComponent<PlayerUnit>();
    player->transform()->setPosition({2.f, 3.f, 4.f});

    world.RunFor(0.5f, kFrame);
    ExpectNear(sea->transform()->position(), {5.f, -1.f, 5.f}, 1e-6f, "without a player the sea stays");

    // Puts the sea in place at once, without a Step. It takes x and z from the player and sets y
    // to 0, whatever the player's height.
    sea->Init(player);
    EXPECT_EQ(SeaPosManager::Instance(), sea);
    ExpectNear(sea->transform()->position(), {2.f, 0.f, 4.f}, 1e-6f, "put under the player");
    player->transform()->setPosition({0.f, 8.f, 8.f});
    world.Step(0.1f);
    // 30% of the way from (2, 0, 4) to (0, 0, 8) is (1.4, 0, 5.2); the player's jump to height 8
    // does not lift the sea.
    ExpectNear(sea->transform()->position(), glm::vec3(2.f, 0.f, 4.f) + glm::vec3(-2.f, 0.f, 4.f) * 0.3f, kEps,
               "eased by three times the frame");
    // Three times the frame would be 3; the factor stops at 1, so the sea lands on the player's
    // spot instead of passing it.
    world.Step(1.f);
    ExpectNear(sea->transform()->position(), {0.f, 0.f, 8.f}, kEps, "a long frame arrives");
}

TEST(BillboardTest, FacesTheSameWayAsTheMainCamera) {
    eng::World world;
    GameCameraManager* mng = BuildCameraRig(world);
    mng->transform()->setEulerAngles({40.f, 30.f, 0.f});
    auto* board = world.CreateGameObject("Board")->AddComponent<Billboard>();
    // Placed off to the side, where turning towards the camera's position would give another
    // direction than copying its rotation.
    board->transform()->setPosition({4.f, 1.f, -2.f});
    world.Step(kFrame);
    ExpectNear(board->transform()->forward(), mng->transform()->forward(), kEps, "forward");
    // The forward direction alone would leave the roll around it unchecked.
    ExpectNear(board->transform()->up(), mng->transform()->up(), kEps, "up");
}

}  // namespace

TEST(CameraUnderAParent, EasesItsWorldPoseWhateverThePoseOfItsParent) {
    // A root camera reads its pose from its local values; one under a moved and turned
    // parent must still ease in world space.
    struct Case {
        glm::vec3 parentPosition;
        glm::vec3 parentEuler;
    };
    // The first case is a parent without any effect, as a baseline; the others add an offset, a
    // quarter turn, and a tilt combined with a turn.
    const Case cases[] = {{{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}}, {{3.f, -2.f, 5.f}, {0.f, 90.f, 0.f}},
                          {{-1.f, 4.f, 0.f}, {15.f, 30.f, 0.f}}};
    for (const Case& c : cases) {
        eng::World world;
        eng::Transform* parent = world.CreateGameObject("Holder")->transform();
        parent->setPosition(c.parentPosition);
        parent->setEulerAngles(c.parentEuler);
        GameCameraManager* mng = BuildCameraRig(world, parent);
        eng::Transform* camT = mng->transform();
        eng::Transform* target = world.CreateGameObject("Target")->transform();
        target->setPosition({1.f, 0.f, 2.f});
        mng->SetTarget(target);
        mng->SetCamMode(false);
        // Replaces the snapped pose with a known start in world space, so the one step below has a
        // full way to ease.
        camT->setPosition({0.f, 0.f, 0.f});
        camT->setEulerAngles({10.f, 0.f, 0.f});
        world.Step(0.1f);  // factor 0.3
        const std::string what = "parent at " + std::to_string(c.parentPosition.x);
        // The goal is (1, 0, 2) + (0, 10, -7.5) = (1, 10, -5.5), so one step arrives at (0.3, 3,
        // -1.65) under each of the parents.
        ExpectNear(camT->position(), glm::vec3(1.f, 10.f, -5.5f) * 0.3f, kEps, what);
        ExpectNear(camT->eulerAngles(), {19.f, 0.f, 0.f}, kEps, what);
        world.RunFor(5.f, kFrame);
        ExpectNear(camT->position(), {1.f, 10.f, -5.5f}, kEps, what);
        ExpectNear(camT->eulerAngles(), {40.f, 0.f, 0.f}, kEps, what);
    }
}

namespace {

TEST_F(CameraWorld, AShakeTremblesOverTheFollowAndAFramingSwitchEndsItWithoutResidue) {
    target->setPosition({1.f, 2.f, 3.f});
    mng->SetTarget(target);
    mng->SetCamMode(false);
    // The target stands still from here on, so the follow adds no movement and any distance from
    // this point comes from the shake.
    const glm::vec3 framed = camT->position();
    mng->Shake(0.3f, 0.5f);
    float farthest = 0.f;
    // Six frames last 0.1 seconds, well inside the 0.3 of the shake, so it is still running when
    // the framing is set again.
    for (int i = 0; i < 6; ++i) {
        world.Step(kFrame);
        farthest = std::max(farthest, glm::length(camT->position() - framed));
        EXPECT_NEAR(camT->eulerAngles().x, 40.f, kEps) << "only the position trembles";
    }
    // The lower bound shows that the camera really moved; the upper one alone would pass without
    // any shake.
    EXPECT_GT(farthest, 0.05f);
    EXPECT_LT(farthest, 0.5f + kEps) << "never more than the strength";
    // A snap mid-shake lands exactly on the framing and ends the tremor.
    mng->SetCamMode(false);
    EXPECT_FALSE(mng->IsShaking());
    ExpectNear(camT->position(), framed, 1e-5f, "snapped");
    world.Step(kFrame);
    ExpectNear(camT->position(), framed, 1e-5f, "nothing left over");

    mng->Shake(0.2f, 0.5f);
    // Longer than the 0.2 seconds of this shake, so it ends by itself this time and not through a
    // snap.
    world.RunFor(0.25f, kFrame);
    EXPECT_FALSE(mng->IsShaking());
    world.Step(kFrame);
    ExpectNear(camT->position(), framed, 1e-5f, "a finished shake leaves the follow where it was");
}

}  // namespace
