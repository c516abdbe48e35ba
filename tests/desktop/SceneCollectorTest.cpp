#include "platform/desktop/SceneCollector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "platform/desktop/Letterbox.h"
#include "stage/GameMainManager.h"
#include "ui/GameUIManager.h"

namespace eng::desktop {
namespace {

HeadlessStage Lobby(int stage = 1) {
    RunRequest r;
    r.stage = stage;
    std::string message;
    return HeadlessStage(r, &message);
}

const UiItem* FindText(const DrawList& list, const std::string& text) {
    for (const UiItem& i : list.ui)
        if (i.text && *i.text == text) return &i;
    return nullptr;
}

TEST(SceneCollector, LobbyFrameDrawsTheRoadThePlayerAndTheStartControl) {
    HeadlessStage game = Lobby();
    SceneCollector c;
    DrawList list;
    c.Collect(game.world(), {}, list);
    ASSERT_TRUE(list.scene.valid);
    EXPECT_FALSE(list.batches.empty());
    // Batches cover the instances exactly once, opaque ones first and nearest first, and
    // no shape+material pair appears twice.
    uint32_t covered = 0;
    bool seenTransparent = false;
    float lastOpaque = -1e9f;
    std::set<std::pair<int, const Material*>> pairs;
    std::vector<bool> used(list.instances.size(), false);
    for (const MeshBatch& b : list.batches) {
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            ASSERT_LT(i, used.size());
            EXPECT_FALSE(used[i]);
            used[i] = true;
        }
        covered += b.count;
        if (!b.transparent) {
            EXPECT_GE(b.nearest, lastOpaque);
            lastOpaque = b.nearest;
        }
        if (seenTransparent) {
            EXPECT_TRUE(b.transparent);
        }
        seenTransparent = seenTransparent || b.transparent;
        EXPECT_TRUE(pairs.insert({static_cast<int>(b.shape), b.material}).second);
    }
    EXPECT_EQ(covered, list.instances.size());
    EXPECT_FALSE(list.shadows.empty()) << "the player stands on a shadow";
    ASSERT_NE(FindText(list, "STAGE 1"), nullptr);
    // The start control is hit where it is drawn.
    GameUIManager* ui = game.scene().ui.get();
    Button* start = ui->GoGameStartBtn->GetComponent<Button>();
    const UiItem* startPicture = nullptr;
    for (size_t i = 0; i < list.ui.size(); ++i)
        if (list.hits[i].button == start && list.ui[i].kind != UiKind::Text) startPicture = &list.ui[i];
    ASSERT_NE(startPicture, nullptr);
    EXPECT_EQ(list.HitTest(startPicture->rect.center), start);
    // Its caption lies on it and belongs to it, so a press on the caption presses the button.
    const UiItem* caption = nullptr;
    for (size_t i = 0; i < list.ui.size(); ++i)
        if (list.hits[i].button == start && list.ui[i].kind == UiKind::Text) caption = &list.ui[i];
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(startPicture->rect.Contains(caption->rect.center));
    EXPECT_EQ(list.HitTest({startPicture->rect.center.x, startPicture->rect.center.y + startPicture->rect.size.y}),
              nullptr)
        << "just above the control";
    EXPECT_EQ(c.FocusedButton(game.world()), start) << "the lobby's one obvious action, not the larger banner";
}

TEST(SceneCollector, DrawCallsDoNotGrowWithTheRoad) {
    HeadlessStage game = Lobby(2);
    game.PressStart();
    game.Step();
    SceneCollector c;
    DrawList list;
    c.Collect(game.world(), {}, list);
    const size_t batchesShort = list.batches.size(), instancesShort = list.instances.size();
    game.ExtendRoadTo(400);
    for (int i = 0; i < 3; ++i) game.Step();
    c.Collect(game.world(), {}, list);
    EXPECT_LE(list.batches.size(), batchesShort + 2) << "a longer road adds floors, not batches";
    // Floors far out of view are culled: the instance count stays near the short road's.
    EXPECT_LT(list.instances.size(), instancesShort * 2 + 50);
}

TEST(SceneCollector, PressedButtonShrinksAndDarkensWithItsCaption) {
    HeadlessStage game = Lobby();
    Button* start = game.scene().ui->GoGameStartBtn->GetComponent<Button>();
    SceneCollector c;
    DrawList normal, pressed;
    c.Collect(game.world(), {}, normal);
    FrameState s;
    s.pressed = start;
    c.Collect(game.world(), s, pressed);
    ASSERT_EQ(normal.ui.size(), pressed.ui.size());
    int changed = 0;
    for (size_t i = 0; i < normal.ui.size(); ++i) {
        if (normal.hits[i].button != start) {
            EXPECT_EQ(normal.ui[i].rect.size, pressed.ui[i].rect.size);
            continue;
        }
        ++changed;
        EXPECT_TRUE(pressed.ui[i].pressed);
        EXPECT_LT(pressed.ui[i].rect.size.x, normal.ui[i].rect.size.x);
        EXPECT_LT(pressed.ui[i].color.r, normal.ui[i].color.r + 1e-6f);
    }
    EXPECT_GE(changed, 2) << "the picture and its caption";
}

TEST(SceneCollector, HitTestingThroughAnchorsAtSeveralWindowShapes) {
    World world;
    GameObject* camGo = world.CreateGameObject("UICamera");
    camGo->transform()->setPosition({100.f, 50.f, -10.f});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 960.f;
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->transform()->setPosition({100.f, 50.f, 0.f});
    canvas->AddComponent<RectTransform>()->sizeDelta = {1080.f, 1920.f};
    struct Anchored {
        glm::vec2 anchor, position;
        glm::vec2 canvasCenter;  // where it must land
    };
    const Anchored placed[] = {
        {{0.5f, 0.5f}, {0.f, 0.f}, {540.f, 960.f}},
        {{0.f, 1.f}, {80.f, -80.f}, {80.f, 1840.f}},     // top-left corner
        {{1.f, 0.f}, {-80.f, 80.f}, {1000.f, 80.f}},     // bottom-right corner
        {{0.5f, 0.f}, {0.f, 200.f}, {540.f, 200.f}},     // bottom edge
    };
    std::vector<Button*> buttons;
    for (const Anchored& a : placed) {
        GameObject* go = world.CreateGameObject("Btn", canvas->transform());
        auto* rect = go->AddComponent<RectTransform>();
        rect->anchor = a.anchor;
        rect->anchoredPosition = a.position;
        rect->sizeDelta = {120.f, 120.f};
        go->transform()->setLocalPosition({a.position.x, a.position.y, 0.f});
        go->AddComponent<Image>();
        buttons.push_back(go->AddComponent<Button>());
    }
    world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    ASSERT_EQ(list.hits.size(), std::size(placed));
    for (size_t i = 0; i < std::size(placed); ++i) {
        EXPECT_NEAR(list.hits[i].rect.center.x, placed[i].canvasCenter.x, 0.01f) << i;
        EXPECT_NEAR(list.hits[i].rect.center.y, placed[i].canvasCenter.y, 0.01f) << i;
    }

    // The same buttons pressed through windows of several shapes and pixel densities.
    const struct {
        glm::ivec2 window, drawable;
    } shapes[] = {{{540, 960}, {540, 960}}, {{1280, 720}, {1280, 720}}, {{800, 800}, {1600, 1600}}, {{360, 1000}, {360, 1000}}};
    for (const auto& shape : shapes) {
        const Viewport v = Letterbox(shape.drawable.x, shape.drawable.y);
        const float density = static_cast<float>(shape.drawable.x) / static_cast<float>(shape.window.x);
        for (size_t i = 0; i < std::size(placed); ++i) {
            const glm::vec2 c2 = placed[i].canvasCenter;
            const glm::vec2 pixel{static_cast<float>(v.x) + c2.x / kCanvasWidth * static_cast<float>(v.width),
                                  static_cast<float>(shape.drawable.y) -
                                      (static_cast<float>(v.y) + c2.y / kCanvasHeight * static_cast<float>(v.height))};
            const auto canvasPoint = WindowToCanvas(pixel / density, shape.window, shape.drawable);
            ASSERT_TRUE(canvasPoint.has_value());
            EXPECT_EQ(list.HitTest(*canvasPoint), buttons[i]) << shape.window.x << "x" << shape.window.y << " button " << i;
        }
    }
    // A control made non-interactable is not hit, and it still hides what lies below.
    buttons[0]->interactable = false;
    EXPECT_EQ(list.HitTest({540.f, 960.f}), nullptr);
}

TEST(SceneCollector, FocusWalksEveryControlInReadingOrderAndBack) {
    HeadlessStage game = Lobby();
    SceneCollector c;
    DrawList list;
    c.Collect(game.world(), {}, list);
    std::set<Button*> interactable;
    for (const UiHit& h : list.hits)
        if (h.button && h.button->interactable) interactable.insert(h.button);
    ASSERT_GE(interactable.size(), 3u);
    Button* start = c.FocusedButton(game.world());
    std::vector<Button*> forward{start};
    for (size_t i = 0; i < interactable.size(); ++i) {
        c.MoveFocus(game.world(), 1);
        forward.push_back(c.FocusedButton(game.world()));
    }
    EXPECT_EQ(forward.back(), start) << "wraps around after every control";
    EXPECT_EQ(std::set<Button*>(forward.begin(), forward.end()), interactable) << "visits each one";
    // Stepping back retraces the same way.
    for (size_t i = forward.size() - 1; i-- > 0;) {
        c.MoveFocus(game.world(), -1);
        EXPECT_EQ(c.FocusedButton(game.world()), forward[i]) << i;
    }
}

TEST(SceneCollector, AnimatorStatesMoveTheUnit) {
    const glm::mat4 idle0 = AnimatorMotion("Idle", 0.f), idle1 = AnimatorMotion("Idle", 0.27f);
    EXPECT_NE(idle0, idle1) << "idle breathes";
    const glm::vec4 top{0.f, 0.6f, 0.f, 1.f};
    EXPECT_GT((AnimatorMotion("hello", 0.25f) * top).y, top.y + 0.1f) << "hello hops";
    const glm::vec4 tumbled = AnimatorMotion("falling", 0.5f) * top;
    EXPECT_GT(std::abs(tumbled.z) + std::abs(tumbled.x), 0.1f) << "falling tumbles over";
}

// A main camera looking along +z at an orthographic half height of 5, and one flat shape
// in front of it: the clear may take the bars' colour only when that shape leaves no pixel.
TEST(SceneCollector, CoveredOnlyWhenAnOpaqueFlatShapeFillsTheView) {
    struct Case {
        const char* what;
        MeshShape shape;
        glm::vec3 size;
        float distance, alpha;
        glm::vec3 euler;
        bool covered;
    };
    const Case cases[] = {
        {"a backdrop quad larger than the view", MeshShape::Quad, {40.f, 60.f, 1.f}, 150.f, 1.f, {}, true},
        {"a plane turned to face the camera", MeshShape::Plane, {40.f, 1.f, 60.f}, 150.f, 1.f, {-90.f, 0.f, 0.f}, true},
        {"a quad narrower than the view", MeshShape::Quad, {4.f, 60.f, 1.f}, 150.f, 1.f, {}, false},
        {"a quad beyond the far clip", MeshShape::Quad, {40.f, 60.f, 1.f}, 250.f, 1.f, {}, false},
        {"a see-through quad", MeshShape::Quad, {40.f, 60.f, 1.f}, 150.f, 0.5f, {}, false},
        {"a plane seen edge on", MeshShape::Plane, {40.f, 1.f, 60.f}, 150.f, 1.f, {}, false},
        {"a box as large as the view", MeshShape::Box, {40.f, 60.f, 1.f}, 150.f, 1.f, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        GameObject* camGo = world.CreateGameObject("Main Camera");
        camGo->setTag("MainCamera");
        camGo->AddComponent<Camera>();
        GameObject* shapeGo = world.CreateGameObject("Backdrop");
        shapeGo->transform()->setPosition({0.f, 0.f, k.distance});
        shapeGo->transform()->setLocalEulerAngles(k.euler);
        auto* r = shapeGo->AddComponent<MeshRenderer>();
        r->shape = k.shape;
        r->size = k.size;
        r->setSharedMaterial(world.resources().AddMaterial("Backdrop", Color{0.5f, 0.6f, 0.7f, k.alpha}));
        world.Step(1.f / 60.f);
        SceneCollector c;
        DrawList list;
        c.Collect(world, {}, list);
        ASSERT_TRUE(list.scene.valid);
        EXPECT_EQ(list.scene.covered, k.covered);
    }
}

// The scene is lit by its first active light, along that light's forward axis, wherever its
// object is turned to at the time of the frame; without one only the sky's ambient lights it.
TEST(SceneCollector, TheSunIsTheFirstActiveLightAimedByItsObject) {
    World world;
    GameObject* camGo = world.CreateGameObject("Main Camera");
    camGo->setTag("MainCamera");
    camGo->AddComponent<Camera>();
    GameObject* off = world.CreateGameObject("Switched off");
    off->AddComponent<Light>()->color = Color{0.f, 0.f, 1.f, 1.f};
    off->SetActive(false);
    GameObject* sunGo = world.CreateGameObject("Sun");
    sunGo->transform()->setLocalEulerAngles({90.f, 0.f, 0.f});
    auto* sun = sunGo->AddComponent<Light>();
    sun->color = Color{1.f, 0.5f, 0.25f, 1.f};
    sun->intensity = 0.8f;
    world.CreateGameObject("Second")->AddComponent<Light>()->color = Color{0.f, 1.f, 0.f, 1.f};
    world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    EXPECT_NEAR(glm::distance(list.scene.lightDirection, glm::vec3(0.f, -1.f, 0.f)), 0.f, 1e-4f) << "straight down";
    EXPECT_NEAR(glm::distance(list.scene.sunColor, glm::vec3(0.8f, 0.4f, 0.2f)), 0.f, 1e-5f);

    // Turned after the collector has gathered its lists: the next frame sees the new bearing.
    sunGo->transform()->setLocalEulerAngles({0.f, 90.f, 0.f});
    c.Collect(world, {}, list);
    EXPECT_NEAR(glm::distance(list.scene.lightDirection, glm::vec3(1.f, 0.f, 0.f)), 0.f, 1e-4f) << "towards +x";

    sun->setEnabled(false);
    c.Collect(world, {}, list);
    EXPECT_NEAR(glm::distance(list.scene.sunColor, glm::vec3(0.f, 1.f, 0.f)), 0.f, 1e-5f) << "the next one lights";
    for (Light* l : world.presentation().lights()) l->gameObject()->SetActive(false);
    c.Collect(world, {}, list);
    EXPECT_EQ(list.scene.sunColor, glm::vec3(0.f)) << "no active light, no sun";
}

TEST(SceneCollector, ShapesWhollyBehindAViewFillingShapeAreNotDrawn) {
    World world;
    GameObject* camGo = world.CreateGameObject("Main Camera");
    camGo->setTag("MainCamera");
    camGo->AddComponent<Camera>();
    auto add = [&](const char* name, MeshShape shape, glm::vec3 size, float distance) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->setPosition({0.f, 0.f, distance});
        auto* r = go->AddComponent<MeshRenderer>();
        r->shape = shape;
        r->size = size;
        r->setSharedMaterial(world.resources().AddMaterial(name, Color{0.5f, 0.6f, 0.7f, 1.f}));
    };
    add("Ground", MeshShape::Quad, {40.f, 60.f, 1.f}, 100.f);
    add("Behind", MeshShape::Box, {2.f, 2.f, 2.f}, 150.f);
    add("Straddling", MeshShape::Box, {2.f, 2.f, 2.f}, 100.5f);
    add("Before", MeshShape::Box, {2.f, 2.f, 2.f}, 50.f);
    add("Mirrored", MeshShape::Box, {-2.f, 2.f, 2.f}, 50.f);
    world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    ASSERT_TRUE(list.scene.covered);
    std::set<float> depths;
    for (const MeshInstance& i : list.instances) depths.insert(i.model[3].z);
    EXPECT_EQ(depths, (std::set<float>{50.f, 100.f, 100.5f})) << "only the box behind the ground is left out";
    int mirroredBatches = 0;
    for (const MeshBatch& b : list.batches) mirroredBatches += b.mirrored ? 1 : 0;
    EXPECT_EQ(mirroredBatches, 1) << "the mirrored box batches apart, so its winding is known";
}

TEST(SceneCollector, ArtAndGlyphsOfEveryScreenAreListedOnlyWhenTheHierarchyChanges) {
    World world;
    world.CreateGameObject("UICamera")->AddComponent<Camera>()->orthographicSize = 960.f;
    const Sprite* shown = world.resources().AddSprite("Shown", "Image/UI/Shown");
    const Sprite* hidden = world.resources().AddSprite("Hidden", "Image/UI/Hidden");
    world.CreateGameObject("Shown")->AddComponent<Image>()->sprite = shown;
    GameObject* popup = world.CreateGameObject("Popup");
    popup->AddComponent<Image>()->sprite = hidden;
    auto* caption = world.CreateGameObject("Caption", popup->transform())->AddComponent<Text>();
    caption->text = "BONUS!";
    auto* rich = world.CreateGameObject("Rich", popup->transform())->AddComponent<RichText>();
    rich->text = "<b>x</b>2";
    popup->SetActive(false);
    world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    ASSERT_EQ(list.ui.size(), 1u) << "the popup is not drawn";
    EXPECT_THAT(list.warmSprites, ::testing::UnorderedElementsAre(shown, hidden));
    ASSERT_EQ(list.warmTexts.size(), 2u);
    for (const WarmText& t : list.warmTexts) EXPECT_EQ(t.rich, *t.text == rich->text) << *t.text;

    c.Collect(world, {}, list);
    EXPECT_TRUE(list.warmSprites.empty()) << "an unchanged hierarchy has nothing new to load";
    EXPECT_TRUE(list.warmTexts.empty());

    world.CreateGameObject("Later")->AddComponent<Text>()->text = "NEXT";
    world.Step(1.f / 60.f);
    c.Collect(world, {}, list);
    EXPECT_EQ(list.warmTexts.size(), 3u);
}

}  // namespace
}  // namespace eng::desktop
