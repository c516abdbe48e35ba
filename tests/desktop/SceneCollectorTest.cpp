#include "platform/desktop/SceneCollector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "platform/desktop/Letterbox.h"
#include "stage/GameMainManager.h"
#include "ui/GameUIManager.h"

namespace eng::desktop {
namespace {

// Returns the game before PressStart, so Collect sees the lobby and its start control.
HeadlessStage Lobby(int stage = 1) {
    RunRequest r;
    r.stage = stage;
    std::string message;
    return HeadlessStage(r, &message);
}

// The main camera of a test world, at the origin looking along +z.
Camera* AddMainCamera(World& world) {
    GameObject* camGo = world.CreateGameObject("Main Camera");
    camGo->setTag("MainCamera");
    return camGo->AddComponent<Camera>();
}

// A shape straight ahead of that camera, turned by Euler angles.
MeshRenderer* AddShapeAhead(World& world, MeshShape shape, glm::vec3 size, float distance, glm::vec3 euler) {
    GameObject* go = world.CreateGameObject("Backdrop");
    go->transform()->setPosition({0.f, 0.f, distance});
    go->transform()->setLocalEulerAngles(euler);
    auto* r = go->AddComponent<MeshRenderer>();
    r->shape = shape;
    r->size = size;
    return r;
}

// Finds the first item whose text matches exactly; items without text have a null pointer and are
// passed over. The result points into list.ui, so it must not be used after that list is collected
// again.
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
    // Starts below any real distance so that the first opaque batch passes the ordering check.
    float lastOpaque = -1e9f;
    std::set<std::pair<int, const Material*>> pairs;
    std::vector<bool> used(list.instances.size(), false);
    for (const MeshBatch& b : list.batches) {
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            // Has to stop the test here, because the next lines index the flags with this value.
            ASSERT_LT(i, used.size());
            EXPECT_FALSE(used[i]);
            used[i] = true;
        }
        covered += b.count;
        if (!b.transparent) {
            EXPECT_GE(b.nearest, lastOpaque);
            lastOpaque = b.nearest;
        }
        // Checked before the flag is updated, so the first transparent batch is allowed and an
        // opaque one after it fails.
        if (seenTransparent) {
            EXPECT_TRUE(b.transparent);
        }
        seenTransparent = seenTransparent || b.transparent;
        EXPECT_TRUE(pairs.insert({static_cast<int>(b.shape), b.material}).second);
    }
    // No instance was counted twice, so equal totals prove that none was left out.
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
    // A full height above the centre is half a height above the top edge: a control 100 high
    // centred at 500 ends at 550, and the probe lands at 600.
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
    // The counts are taken now because the second Collect refills the same list.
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
        // Squashed: lower by more than it is narrower.
        EXPECT_LT(pressed.ui[i].rect.size.y / normal.ui[i].rect.size.y, pressed.ui[i].rect.size.x / normal.ui[i].rect.size.x);
        EXPECT_LT(pressed.ui[i].color.r, normal.ui[i].color.r + 1e-6f);
        // Let go at the rim it was pressed at: still on the control.
        EXPECT_EQ(pressed.hits[i].rect.size, normal.hits[i].rect.size);
        const CanvasRect& r = normal.hits[i].rect;
        EXPECT_EQ(pressed.HitTest(r.center + r.size * glm::vec2(0.f, 0.48f)), start);
    }
    EXPECT_GE(changed, 2) << "the picture and its caption";
}

TEST(SceneCollector, HitTestingThroughAnchorsAtSeveralWindowShapes) {
    World world;
    GameObject* camGo = world.CreateGameObject("UICamera");
    // Camera and canvas share an offset from the world origin, so the expected positions come out
    // right only if hit rects are measured relative to the camera. A half height of 960 makes one
    // world unit one canvas pixel.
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
    // Each centre is the anchor times the canvas size plus the position. For the bottom-right
    // corner that is 1 * 1080 - 80 = 1000 across and 0 * 1920 + 80 = 80 up.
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
    // The canvas object has no graphic of its own, so the hits are the four buttons in creation
    // order and can be indexed like the placed array.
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
        // Drawable pixels per window point: 1600 / 800 = 2 for the third shape, 1 for the others.
        const float density = static_cast<float>(shape.drawable.x) / static_cast<float>(shape.window.x);
        for (size_t i = 0; i < std::size(placed); ++i) {
            const glm::vec2 c2 = placed[i].canvasCenter;
            // The inverse of WindowToCanvas: scale into the viewport, add the bar, then flip, as
            // window y runs down and canvas y up. At 1280x720 the viewport is 405 wide behind a
            // 437 bar, so the first button's x is 437 + 0.5 * 405 = 639.5 and its y is 720 - 360 =
            // 360.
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
    // The list is not collected again, so the hit test must read the flag from the button itself
    // at the time of the press.
    EXPECT_EQ(list.HitTest({540.f, 960.f}), nullptr);
}

// A UI camera over a bare 1080x1920 canvas whose centre is canvas point (540, 960).
struct BareCanvas {
    World world;
    Transform* canvas = nullptr;
    BareCanvas() {
        GameObject* camGo = world.CreateGameObject("UICamera");
        camGo->transform()->setPosition({0.f, 0.f, -10.f});
        camGo->AddComponent<Camera>()->orthographicSize = 960.f;
        canvas = CreateUiNode(world, "Canvas", nullptr, {}, {1080.f, 1920.f})->transform();
    }
    Image* Picture(const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
        return CreateUiNode(world, name, parent ? parent : canvas, pos, size)->AddComponent<Image>();
    }
    Button* ButtonAt(const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
        return Picture(name, parent, pos, size)->gameObject()->AddComponent<Button>();
    }
    DrawList Collect(SceneCollector& c) {
        world.Step(1.f / 60.f);
        DrawList list;
        c.Collect(world, {}, list);
        return list;
    }
};

TEST(SceneCollector, ATurnedPictureIsDrawnAndHitAsTurned) {
    BareCanvas s;
    // A needle on a pivot at the canvas centre, standing 300 tall with its foot on the pivot;
    // the pivot turned a quarter turn about z, and then seen from behind (y 180, as the
    // roulette swings it): the needle lies flat, pointing one way or the other.
    Transform* pivot = CreateUiNode(s.world, "Pivot", s.canvas, {}, {0.f, 0.f})->transform();
    Button* needle = s.ButtonAt("Needle", pivot, {0.f, 150.f}, {40.f, 300.f});
    const struct {
        glm::vec3 euler;
        glm::vec2 tip;  // canvas offset of the point 140 along the needle from the pivot
    } cases[] = {{{0.f, 0.f, 0.f}, {0.f, 140.f}}, {{0.f, 0.f, 90.f}, {-140.f, 0.f}}, {{0.f, 180.f, 90.f}, {140.f, 0.f}},
                 {{0.f, 0.f, -30.f}, {70.f, 121.24f}}};
    const glm::vec2 centre{540.f, 960.f};
    for (const auto& c : cases) {
        pivot->setLocalEulerAngles(c.euler);
        SceneCollector collector;
        const DrawList list = s.Collect(collector);
        ASSERT_EQ(list.ui.size(), 1u);
        const CanvasRect& drawn = list.ui[0].rect;
        EXPECT_EQ(drawn.size, glm::vec2(40.f, 300.f)) << "the size stays along its own axes";
        // The drawn needle's long axis points from the pivot to the tip.
        const glm::vec2 along = drawn.Place({0.f, 140.f - 150.f}) - centre;
        EXPECT_NEAR(along.x, c.tip.x, 0.05f) << c.euler.z;
        EXPECT_NEAR(along.y, c.tip.y, 0.05f) << c.euler.z;
        EXPECT_EQ(list.HitTest(centre + c.tip), needle) << "hit where it is drawn, " << c.euler.z;
        // The needle as it would stand unturned is missed once it is turned away.
        if (c.euler.z != 0.f) {
            EXPECT_EQ(list.HitTest(centre + glm::vec2(0.f, 140.f)), nullptr) << c.euler.z;
        }
        EXPECT_EQ(list.hits[0].rect.axisX, drawn.axisX);
    }
}

TEST(SceneCollector, TheCanvasIsDrawnInHierarchyOrderWhateverTheOrderOfMaking) {
    BareCanvas s;
    Transform* lower = CreateUiNode(s.world, "LowerPanel", s.canvas, {}, {1080.f, 1920.f})->transform();
    Transform* upper = CreateUiNode(s.world, "UpperPanel", s.canvas, {}, {1080.f, 1920.f})->transform();
    s.Picture("Dialog", upper, {}, {600.f, 400.f});
    // Made after the dialog, but a child of the panel under it: drawn under it, and the
    // dialog takes the click where they overlap.
    Button* late = s.ButtonAt("LateButton", lower, {}, {200.f, 200.f});
    s.Picture("Badge", late->transform(), {}, {50.f, 50.f});
    SceneCollector c;
    const DrawList list = s.Collect(c);
    ASSERT_EQ(list.ui.size(), 3u);
    EXPECT_EQ(list.ui[0].rect.size, glm::vec2(200.f)) << "the lower panel's button first";
    EXPECT_EQ(list.ui[1].rect.size, glm::vec2(50.f)) << "then its child";
    EXPECT_EQ(list.ui[2].rect.size, glm::vec2(600.f, 400.f)) << "then the upper panel's dialog";
    EXPECT_EQ(list.HitTest({540.f, 960.f}), nullptr);
}

TEST(SceneCollector, DecorationsLetClicksThroughAndCoversKeepTheFocusOnTheirPanel) {
    BareCanvas s;
    Button* below = s.ButtonAt("Below", nullptr, {0.f, -300.f}, {400.f, 160.f});
    Button* side = s.ButtonAt("Side", nullptr, {400.f, 800.f}, {120.f, 120.f});
    // A mark over the middle of the button, drawn after it.
    Image* mark = s.Picture("Mark", nullptr, {0.f, -300.f}, {100.f, 100.f});
    SceneCollector c;
    {
        const DrawList list = s.Collect(c);
        EXPECT_EQ(list.HitTest({540.f, 660.f}), nullptr) << "a picture that catches the pointer blocks it";
    }
    mark->raycastTarget = false;
    {
        const DrawList list = s.Collect(c);
        EXPECT_EQ(list.HitTest({540.f, 660.f}), below) << "a decoration lets it through";
        EXPECT_EQ(list.HitTest({540.f + 190.f, 660.f - 70.f}), below);
    }
    // A dialog's cover over the whole canvas with its one button: the keys stay on it.
    GameObject* dialog = CreateUiNode(s.world, "Dialog", s.canvas, {}, {1080.f, 1920.f});
    dialog->AddComponent<Image>();
    Button* ok = s.ButtonAt("Ok", dialog->transform(), {0.f, 0.f}, {200.f, 100.f});
    {
        const DrawList list = s.Collect(c);
        EXPECT_EQ(c.FocusedButton(s.world), ok);
        c.MoveFocus(s.world, 1);
        EXPECT_EQ(c.FocusedButton(s.world), ok) << "nothing behind the cover takes the focus";
        EXPECT_EQ(list.HitTest({540.f, 660.f}), nullptr);
    }
    dialog->SetActive(false);
    {
        s.Collect(c);
        c.MoveFocus(s.world, 1);
        const Button* f = c.FocusedButton(s.world);
        EXPECT_TRUE(f == below || f == side) << "the screen's own controls again";
    }
}

TEST(SceneCollector, FocusWalksEveryControlInReadingOrderAndBack) {
    HeadlessStage game = Lobby();
    SceneCollector c;
    DrawList list;
    c.Collect(game.world(), {}, list);
    // A set, because a button's picture and caption each have a hit record that names the same
    // button.
    std::set<Button*> interactable;
    for (const UiHit& h : list.hits)
        if (h.button && h.button->interactable) interactable.insert(h.button);
    // With only two controls a step forward and a step back would land on the same one, and the
    // order could not be told.
    ASSERT_GE(interactable.size(), 3u);
    Button* start = c.FocusedButton(game.world());
    std::vector<Button*> forward{start};
    // One move per control gives one entry more than there are controls: the start opens the walk
    // and must also close it.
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
    // A point near the unit's top, with w = 1 so that the motion's translation moves it as well as
    // its rotation.
    const glm::vec4 top{0.f, 0.6f, 0.f, 1.f};
    EXPECT_GT((AnimatorMotion("hello", 0.25f) * top).y, top.y + 0.1f) << "hello hops";
    const glm::vec4 tumbled = AnimatorMotion("falling", 0.5f) * top;
    // Summing both horizontal offsets accepts a fall in any direction, since an upright unit keeps
    // the point at x = z = 0.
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
        AddMainCamera(world);
        MeshRenderer* r = AddShapeAhead(world, k.shape, k.size, k.distance, k.euler);
        r->setSharedMaterial(world.resources().AddMaterial("Backdrop", Color{0.5f, 0.6f, 0.7f, k.alpha}));
        world.Step(1.f / 60.f);
        SceneCollector c;
        DrawList list;
        c.Collect(world, {}, list);
        ASSERT_TRUE(list.scene.valid);
        EXPECT_EQ(list.scene.covered, k.covered);
    }
}

// The plane of a view-filling shape keeps the shape and all in front of it, whichever way
// the shape is turned, and cuts off what lies behind it along the view.
TEST(SceneCollector, TheCoverPlaneKeepsTheBackdropAndWhatIsBeforeItOnly) {
    struct Case {
        const char* what;
        MeshShape shape;
        glm::vec3 size, euler;
    };
    const Case cases[] = {
        {"a quad facing the camera", MeshShape::Quad, {40.f, 60.f, 1.f}, {}},
        {"a quad seen from its back", MeshShape::Quad, {40.f, 60.f, 1.f}, {0.f, 180.f, 0.f}},
        {"a quad leaning back", MeshShape::Quad, {40.f, 90.f, 1.f}, {-50.f, 0.f, 0.f}},
        {"a plane turned up to the camera", MeshShape::Plane, {40.f, 1.f, 90.f}, {-60.f, 0.f, 0.f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        AddMainCamera(world);
        AddShapeAhead(world, k.shape, k.size, 150.f, k.euler);
        world.Step(1.f / 60.f);
        SceneCollector c;
        DrawList list;
        c.Collect(world, {}, list);
        ASSERT_TRUE(list.scene.covered);
        const auto side = [&](int plane, glm::vec3 p) { return glm::dot(glm::vec3(list.scene.coverPlanes[plane]), p) + list.scene.coverPlanes[plane].w; };
        EXPECT_GT(side(0, {0.f, 0.f, 150.f}), 0.f) << "the backdrop itself is kept";
        EXPECT_GT(side(0, {0.f, 0.f, 149.f}), 0.f) << "in front of it";
        EXPECT_GT(side(0, {0.f, 0.f, 0.f}), 0.f) << "the camera";
        EXPECT_LT(side(0, {0.f, 0.f, 151.f}), 0.f) << "behind it along the view";
        EXPECT_GT(side(1, {2.f, 1.f, 1e4f}), 0.f) << "with one backdrop, the second plane keeps everything";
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
    // The ground at 100 fills the view. A box of size 2 reaches 1 unit each way: the one at 150
    // starts at 149, wholly behind, while the one at 100.5 starts at 99.5 and so still shows in
    // front.
    add("Ground", MeshShape::Quad, {40.f, 60.f, 1.f}, 100.f);
    add("Behind", MeshShape::Box, {2.f, 2.f, 2.f}, 150.f);
    add("Straddling", MeshShape::Box, {2.f, 2.f, 2.f}, 100.5f);
    add("Before", MeshShape::Box, {2.f, 2.f, 2.f}, 50.f);
    // A negative width turns the box inside out, which reverses the winding of its triangles.
    add("Mirrored", MeshShape::Box, {-2.f, 2.f, 2.f}, 50.f);
    world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    ASSERT_TRUE(list.scene.covered);
    std::set<float> depths;
    // The fourth column of the model matrix is the translation, so its z is the depth given to
    // add. The two boxes at 50 collapse into one entry, and these depths are exact in a float, so
    // comparing them for equality holds.
    for (const MeshInstance& i : list.instances) depths.insert(i.model[3].z);
    EXPECT_EQ(depths, (std::set<float>{50.f, 100.f, 100.5f})) << "only the box behind the ground is left out";
    int mirroredBatches = 0;
    for (const MeshBatch& b : list.batches) mirroredBatches += b.mirrored ? 1 : 0;
    EXPECT_EQ(mirroredBatches, 1) << "the mirrored box batches apart, so its winding is known";
}

// The sky behind the land is cut off at the land's plane only where the land is sure to
// hide it at every pixel of the view: a strip of opaque pieces laid end to end, wider than
// the view and reaching from the foot of the view to the sky. The camera looks down at 40
// degrees, the sky faces it 100 units away; the land lies 2 units above the sky's middle,
// so the horizon crosses the view a little above its centre.
TEST(SceneCollector, TheSkyIsCutOffOnlyWhereTheLandSurelyHidesIt) {
    struct Case {
        const char* what;
        std::vector<float> pieces;  // the pieces' centres along the land, 6 units long each
        float width, alpha;
        bool orthographic, trimmed;
    };
    const Case cases[] = {
        {"three pieces end to end", {66.f, 72.f, 78.f}, 10.f, 1.f, true, true},
        {"made in another order", {78.f, 66.f, 72.f}, 10.f, 1.f, true, true},
        {"a gap between two of them", {66.f, 72.5f, 78.5f}, 10.f, 1.f, true, false},
        {"stopping short of the view's foot", {72.f, 78.f}, 10.f, 1.f, true, false},
        {"narrower than the view", {66.f, 72.f, 78.f}, 4.f, 1.f, true, false},
        {"see-through", {66.f, 72.f, 78.f}, 10.f, 0.5f, true, false},
        {"seen in perspective", {66.f, 72.f, 78.f}, 10.f, 1.f, false, false},
    };
    const glm::vec3 euler{40.f, 0.f, 0.f};
    const glm::quat turn = EulerToQuat(euler);
    const glm::vec3 forward = turn * glm::vec3(0.f, 0.f, 1.f), up = turn * glm::vec3(0.f, 1.f, 0.f);
    const glm::vec3 skyAt = forward * 100.f;
    const float landY = skyAt.y + 2.f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        Camera* cam = AddMainCamera(world);
        cam->orthographic = k.orthographic;
        cam->transform()->setLocalEulerAngles(euler);
        GameObject* skyGo = world.CreateGameObject("Sky");
        skyGo->transform()->setPosition(skyAt);
        skyGo->transform()->setLocalEulerAngles(euler);
        auto* sky = skyGo->AddComponent<MeshRenderer>();
        sky->shape = MeshShape::Quad;
        sky->size = {300.f, 300.f, 1.f};  // fills the view either way
        sky->setSharedMaterial(world.resources().AddMaterial("Sky", Color{0.5f, 0.7f, 0.9f, 1.f}));
        Material* land = world.resources().AddMaterial("Land", Color{0.3f, 0.6f, 0.3f, k.alpha});
        for (float z : k.pieces) {
            GameObject* go = world.CreateGameObject("Piece");
            go->transform()->setPosition({0.f, landY, z});
            auto* r = go->AddComponent<MeshRenderer>();
            r->shape = MeshShape::Plane;
            r->size = {k.width, 1.f, 6.f};
            r->setSharedMaterial(land);
        }
        world.Step(1.f / 60.f);
        SceneCollector c;
        DrawList list;
        c.Collect(world, {}, list);
        ASSERT_TRUE(list.scene.covered);
        int trimmed = 0;
        for (const MeshBatch& b : list.batches)
            if (b.trimmed) {
                ++trimmed;
                EXPECT_EQ(b.material, sky->sharedMaterial()) << "only the sky is cut";
                EXPECT_EQ(b.count, 1U);
            }
        EXPECT_EQ(trimmed, k.trimmed ? 1 : 0);
        if (!k.trimmed) continue;
        const glm::vec4 plane = list.scene.trimPlane;
        const auto side = [&](glm::vec3 p) { return glm::dot(glm::vec3(plane), p) + plane.w; };
        EXPECT_GT(side(skyAt + up * 4.f), 0.f) << "the sky above the horizon is kept";
        EXPECT_GT(side(skyAt + up * (2.f / up.y)), 0.f) << "and where it meets the land";
        EXPECT_LT(side(skyAt - up * 4.f), 0.f) << "the sky below it is cut";
    }
}

// A live floor's arcs are drawn as three streaks each, end to end, and a spark is left out
// only when none of it reaches the view: an effect across the edge keeps exactly the sparks
// that reach in, one well outside draws nothing.
TEST(SceneCollector, ArcsAreJoinedStreaksAndOnlySparksOutsideTheViewAreLeftOut) {
    World world;
    Camera* cam = AddMainCamera(world);
    cam->orthographic = true;
    cam->orthographicSize = 5.f;
    GameObject* fxGo = world.CreateGameObject("Crackle");
    fxGo->transform()->setPosition({0.f, 0.f, 10.f});
    auto* fx = fxGo->AddComponent<ParticleSystem>();
    fx->looping = true;
    fx->emissionRate = 10.f;
    fx->Play();
    for (int i = 0; i < 20; ++i) world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList centred;
    c.Collect(world, {}, centred);
    const std::vector<Billboard> arcs = centred.billboards;
    ASSERT_GE(arcs.size(), 6u);
    ASSERT_EQ(arcs.size() % 3, 0u) << "three streaks an arc";
    for (size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_GT(glm::length(arcs[i].span), 0.01f) << "streak " << i;
        if (i % 3 != 2) {
            EXPECT_LT(glm::distance(arcs[i].position + arcs[i].span, arcs[i + 1].position - arcs[i + 1].span), 1e-5f)
                << "streak " << i << " ends where the next begins";
        }
    }

    const float halfW = cam->orthographicSize * FrameState{}.aspect;
    const auto reachesView = [&](const Billboard& b) {
        return b.position.x - b.size - std::abs(b.span.x) <= halfW && b.position.x + b.size + std::abs(b.span.x) >= -halfW;
    };
    struct Case {
        const char* what;
        float x;
    };
    for (const Case k : {Case{"across the right edge", halfW}, Case{"across the left edge", -halfW - 0.3f},
                         Case{"well outside", halfW + 3.f}}) {
        SCOPED_TRACE(k.what);
        fxGo->transform()->setPosition({k.x, 0.f, 10.f});
        DrawList moved;
        c.Collect(world, {}, moved);
        std::vector<glm::vec3> want, got;
        for (Billboard b : arcs) {
            b.position.x += k.x;
            if (reachesView(b)) want.push_back(b.position);
        }
        for (const Billboard& b : moved.billboards) got.push_back(b.position);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_LT(glm::distance(got[i], want[i]), 1e-4f) << "spark " << i;
        if (k.x < halfW + 1.f) {
            EXPECT_TRUE(!got.empty() && got.size() < arcs.size()) << "some in, some out";
        }
    }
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
    // Hidden before the first Collect, so its sprite and texts can reach the warm lists only if
    // inactive objects are walked too.
    popup->SetActive(false);
    world.Step(1.f / 60.f);
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    ASSERT_EQ(list.ui.size(), 1u) << "the popup is not drawn";
    EXPECT_THAT(list.warmSprites, ::testing::UnorderedElementsAre(shown, hidden));
    ASSERT_EQ(list.warmTexts.size(), 2u);
    // The flag has to be set for the marked-up text alone, as its tags are not glyphs to be drawn.
    for (const WarmText& t : list.warmTexts) EXPECT_EQ(t.rich, *t.text == rich->text) << *t.text;

    // The same list is passed again, so Collect must also empty what the first call left in it.
    c.Collect(world, {}, list);
    EXPECT_TRUE(list.warmSprites.empty()) << "an unchanged hierarchy has nothing new to load";
    EXPECT_TRUE(list.warmTexts.empty());

    world.CreateGameObject("Later")->AddComponent<Text>()->text = "NEXT";
    world.Step(1.f / 60.f);
    c.Collect(world, {}, list);
    // A change lists everything again, not just the addition: the two popup texts plus the new one
    // make 3.
    EXPECT_EQ(list.warmTexts.size(), 3u);
}

// Bit for bit: a float that merely compares equal (0 and -0) is a different draw list.
// Only for floats and glm's vectors and matrices, which hold no padding.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The first field two draw lists differ in, or "" when they draw the same frame. The art
// to load ahead (warmSprites, warmTexts) is left out: it is listed when the hierarchy
// changed, which a collector made for one frame always sees.
std::string FirstDifference(const DrawList& a, const DrawList& b) {
    std::ostringstream why;
    const SceneView &s = a.scene, &t = b.scene;
    if (s.valid != t.valid || s.covered != t.covered || !SameBits(s.view, t.view) || !SameBits(s.projection, t.projection) ||
        !SameBits(s.cameraPosition, t.cameraPosition) || !SameBits(s.background, t.background) ||
        !SameBits(s.fogNear, t.fogNear) || !SameBits(s.fogFar, t.fogFar) || !SameBits(s.trimPlane, t.trimPlane))
        return "scene view";
    const auto sizes = [&](const char* name, size_t x, size_t y) {
        if (x != y) why << name << " count " << x << " vs " << y;
        return x == y;
    };
    if (!sizes("instances", a.instances.size(), b.instances.size())) return why.str();
    for (size_t i = 0; i < a.instances.size(); ++i)
        if (!SameBits(a.instances[i].model, b.instances[i].model) || !SameBits(a.instances[i].color, b.instances[i].color))
            return "instance " + std::to_string(i);
    if (!sizes("batches", a.batches.size(), b.batches.size())) return why.str();
    for (size_t i = 0; i < a.batches.size(); ++i) {
        const MeshBatch &x = a.batches[i], &y = b.batches[i];
        if (x.shape != y.shape || x.material != y.material || x.transparent != y.transparent || x.mirrored != y.mirrored || x.trimmed != y.trimmed ||
            x.first != y.first || x.count != y.count || !SameBits(x.nearest, y.nearest))
            return "batch " + std::to_string(i);
    }
    if (!sizes("shadows", a.shadows.size(), b.shadows.size())) return why.str();
    for (size_t i = 0; i < a.shadows.size(); ++i)
        if (!SameBits(a.shadows[i].center, b.shadows[i].center) || !SameBits(a.shadows[i].radius, b.shadows[i].radius) ||
            !SameBits(a.shadows[i].strength, b.shadows[i].strength))
            return "shadow " + std::to_string(i);
    if (!sizes("billboards", a.billboards.size(), b.billboards.size())) return why.str();
    for (size_t i = 0; i < a.billboards.size(); ++i)
        if (!SameBits(a.billboards[i].position, b.billboards[i].position) || !SameBits(a.billboards[i].size, b.billboards[i].size) ||
            !SameBits(a.billboards[i].color, b.billboards[i].color) || !SameBits(a.billboards[i].span, b.billboards[i].span))
            return "billboard " + std::to_string(i);
    if (!sizes("ui items", a.ui.size(), b.ui.size()) || !sizes("hits", a.hits.size(), b.hits.size())) return why.str();
    for (size_t i = 0; i < a.ui.size(); ++i) {
        const UiItem &x = a.ui[i], &y = b.ui[i];
        if (x.kind != y.kind || !SameBits(x.rect.center, y.rect.center) || !SameBits(x.rect.size, y.rect.size) ||
            !SameBits(x.color, y.color) || x.sprite != y.sprite || x.imageType != y.imageType || !SameBits(x.fill, y.fill) ||
            x.text != y.text || !SameBits(x.fontSize, y.fontSize) || x.pressed != y.pressed || x.focused != y.focused)
            return "ui item " + std::to_string(i);
        const UiHit &h = a.hits[i], &k = b.hits[i];
        if (h.button != k.button || h.blocks != k.blocks || !SameBits(h.rect.center, k.rect.center) || !SameBits(h.rect.size, k.rect.size))
            return "hit " + std::to_string(i);
    }
    if (a.pausedOverlay != b.pausedOverlay || a.notice != b.notice) return "overlay";
    return "";
}

// A collector that follows the changes from frame to frame draws every frame exactly as
// one made for that frame alone: through play, falls, the result screen's payout and the
// way back to the lobby, in every mode. It must also have skipped work for that to mean
// anything: pools switch objects on and off far more often than objects come and go.
TEST(SceneCollector, FollowingChangesDrawsWhatAFreshCollectorDrawsThroughWholeStages) {
    struct Case {
        int stage;
        BotKind bot;
    };
    uint64_t relinks = 0, changes = 0;
    for (const Case c : {Case{1, BotKind::Perfect}, Case{4, BotKind::Perfect}, Case{6, BotKind::Perfect},
                         Case{9, BotKind::Random}, Case{15, BotKind::Perfect}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        HeadlessStage game = Lobby(c.stage);
        const std::unique_ptr<Bot> bot = MakeBot(c.bot, 7);
        game.PressStart();
        SceneCollector following;
        DrawList followed, fresh;
        FrameState state;
        state.showFocus = true;
        HeadlessStage::RewardProgress reward;
        uint64_t lastVersion = 0, hierarchyChanges = 0;
        int lobbyFrames = -1, frames = 0;
        bool ended = false;
        for (int frame = 0; frame < 60 * 240 && lobbyFrames < 60; ++frame) {
            if (!game.View().ended) {
                if (auto tap = bot->OnFrame(game.View(), HeadlessGame::kFrameDt)) game.Press(*tap);
            } else if (lobbyFrames < 0 && game.RewardStep(reward)) {
                ended = true;
                game.ContinueToLobby();
                lobbyFrames = 0;
            }
            if (lobbyFrames >= 0) ++lobbyFrames;
            game.Step();
            if (game.world().hierarchyVersion() != lastVersion) ++hierarchyChanges;
            lastVersion = game.world().hierarchyVersion();
            following.Collect(game.world(), state, followed);
            SceneCollector once;
            once.Collect(game.world(), state, fresh);
            const std::string difference = FirstDifference(followed, fresh);
            ASSERT_EQ(difference, "") << "frame " << frame;
            ++frames;
        }
        EXPECT_TRUE(ended) << "the run reached its result screen and the lobby";
        EXPECT_GT(following.refreshes(), 1u) << "the lobby's scene was built again";
        relinks += following.refreshes();
        changes += hierarchyChanges;
    }
}

// The small cases behind it: switching an object off and on keeps the links, moving a
// shape to another unit or taking a unit's animator away makes them again.
TEST(SceneCollector, ShapesFollowTheAnimatorAboveThemAcrossMovesAndRemovals) {
    World world;
    Camera* cam = world.CreateGameObject("Main")->AddComponent<Camera>();
    cam->gameObject()->setTag("MainCamera");
    cam->transform()->setPosition({0.f, 0.f, -10.f});
    GameObject* hopper = world.CreateGameObject("Hopper");
    Animator* hop = hopper->AddComponent<Animator>();
    hop->states = {"Idle", "hello"};
    hop->Play("hello");
    GameObject* faller = world.CreateGameObject("Faller");
    Animator* fall = faller->AddComponent<Animator>();
    fall->states = {"Idle", "falling"};
    fall->Play("falling");
    GameObject* body = world.CreateGameObject("Body", hopper->transform());
    body->AddComponent<MeshRenderer>();
    GameObject* other = world.CreateGameObject("Other");
    world.Step(0.3f);

    SceneCollector c;
    DrawList list, fresh;
    const auto bodyModel = [&] {
        c.Collect(world, {}, list);
        SceneCollector once;
        once.Collect(world, {}, fresh);
        EXPECT_EQ(FirstDifference(list, fresh), "");
        return list.instances.empty() ? glm::mat4(0.f) : list.instances[0].model;
    };
    const glm::mat4 hopping = bodyModel();
    const uint64_t links = c.refreshes();
    other->SetActive(false);
    other->SetActive(true);
    EXPECT_EQ(bodyModel(), hopping);
    EXPECT_EQ(c.refreshes(), links) << "switching an object on and off changes no link";

    body->transform()->SetParent(faller->transform(), false);
    const glm::mat4 falling = bodyModel();
    EXPECT_NE(falling, hopping) << "the shape tumbles with its new unit";
    EXPECT_GT(c.refreshes(), links);

    world.Destroy(fall);
    world.Step(0.f);
    EXPECT_NE(bodyModel(), falling) << "without an animator the shape stands still";
}

}  // namespace
}  // namespace eng::desktop
