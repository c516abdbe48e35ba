// The GL back end under SDL's offscreen driver: a frame drawn after another matches one
// drawn first, and the sky cut off below the horizon draws the picture the whole sky did.
#include "platform/desktop/GlRenderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <thread>
#include <vector>

#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "platform/desktop/GlApi.h"
#include "platform/desktop/RichTextMarkup.h"
#include "platform/desktop/SceneCollector.h"
#include "platform/desktop/Screenshot.h"

namespace eng::desktop {
namespace {

// The share of pixels whose colour differs by more than a rounding step.
double DifferentShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t different = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        different += d > 2 ? 1 : 0;
    }
    return static_cast<double>(different) / static_cast<double>(a.size() / 4);
}

// Stage 9 (a race, busy with units) and a hidden 360x640 window under the offscreen driver.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RunRequest r;
        r.stage = 9;
        std::string message;
        game = std::make_unique<HeadlessStage>(r, &message);
    }
    // Opened after the lists are collected, as a real session does.
    void OpenWindow() {
        WindowOptions o;
        o.size = {360, 640};
        o.hidden = true;
        o.vsync = false;
        std::string why;
        ASSERT_TRUE(window.Open(o, &why)) << why;
        size = window.window.drawableSize();
    }
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) game->Step();
    }
    std::vector<uint8_t> Draw(const DrawList& list) {
        window.renderer.Draw(list, size.x, size.y);
        return ReadFramebuffer(size.x, size.y);
    }

    std::unique_ptr<HeadlessStage> game;
    SceneCollector collector;
    GameWindow window;
    glm::ivec2 size{0};
};

TEST_F(GlRendererTest, AFrameOverTheLastFramesDepthMatchesAFreshlyClearedOne) {
    game->PressStart();
    DrawList early, late;
    Play(60);
    collector.Collect(game->world(), {}, early);
    // The road has moved on by a second: nearer floors stand where the backdrop was.
    Play(60);
    collector.Collect(game->world(), {}, late);
    ASSERT_TRUE(early.scene.covered) << "the stage's backdrop fills the view";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::vector<uint8_t> fresh = Draw(early);
    const std::vector<uint8_t> other = Draw(late);
    ASSERT_GT(DifferentShare(fresh, other), 0.01) << "the two frames differ, so stale depth would show";
    // After the late frame, twice over.
    EXPECT_LE(DifferentShare(fresh, Draw(early)), 0.001);
    EXPECT_LE(DifferentShare(fresh, Draw(early)), 0.001);
    // A frame whose view is not covered leaves pixels unwritten (here the late frame's
    // depth two frames back, in the same half): the next one clears again.
    DrawList bare = late;
    bare.scene.covered = false;
    bare.batches.clear();
    Draw(late);
    Draw(bare);
    EXPECT_LE(DifferentShare(fresh, Draw(early)), 0.001);
}

TEST_F(GlRendererTest, TheSkyCutOffBelowTheHorizonDrawsTheSamePicture) {
    game->PressStart();
    Play(90);
    DrawList cut;
    collector.Collect(game->world(), {}, cut);
    DrawList whole = cut;
    int trimmed = 0;
    for (MeshBatch& b : whole.batches) {
        trimmed += b.trimmed ? 1 : 0;
        b.trimmed = false;
    }
    ASSERT_EQ(trimmed, 1) << "the stage's land hides the sky below the horizon";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::vector<uint8_t> reference = Draw(whole);
    EXPECT_LE(DifferentShare(reference, Draw(cut)), 0.001);
    // Cut on the wrong side, the sky over the horizon would be missing.
    DrawList wrong = cut;
    wrong.scene.trimPlane = -wrong.scene.trimPlane;
    EXPECT_GT(DifferentShare(reference, Draw(wrong)), 0.05);
}

TEST_F(GlRendererTest, MirroredClosedShapesShowTheirNearSide) {
    game->PressStart();
    Play(60);
    DrawList plain;
    collector.Collect(game->world(), {}, plain);
    // Every closed unit shape is symmetric across x, so mirrored in place it looks the
    // same, as long as its far side is the one left out.
    DrawList mirrored = plain;
    int flipped = 0;
    for (MeshBatch& b : mirrored.batches) {
        if (b.shape == MeshShape::Quad || b.shape == MeshShape::Plane) continue;
        b.mirrored = true;
        for (uint32_t i = b.first; i < b.first + b.count; ++i) mirrored.instances[i].model[0] *= -1.f;
        ++flipped;
    }
    ASSERT_GT(flipped, 2);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::vector<uint8_t> want = Draw(plain);
    EXPECT_LE(DifferentShare(want, Draw(mirrored)), 0.001);
}

// A spark drawn along a span lights the whole segment and a radius round it, whichever way
// the segment runs on screen; with no span it is the round spark it always was.
TEST_F(GlRendererTest, AStreakLightsItsWholeSegmentAndNoFurther) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // An orthographic view 10 units high about the origin, looking along +z (0 to 20 deep),
    // over a black sky.
    DrawList scene;
    scene.scene.valid = true;
    const float halfW = 5.f * static_cast<float>(size.x) / static_cast<float>(size.y);
    scene.scene.projection = glm::mat4(glm::vec4(1.f / halfW, 0.f, 0.f, 0.f), glm::vec4(0.f, 0.2f, 0.f, 0.f),
                                       glm::vec4(0.f, 0.f, 0.1f, 0.f), glm::vec4(0.f, 0.f, -1.f, 1.f));
    scene.scene.background = {0.f, 0.f, 0.f, 1.f};
    // A view 10 units high on 640 pixels, centred: world x and y to a pixel's red value.
    const float perUnit = static_cast<float>(size.y) / 10.f;
    struct Case {
        const char* what;
        glm::vec3 span;
        std::vector<glm::vec2> lit, dark;
    };
    const float r = 0.2f;
    const Case cases[] = {
        {"a round spark", glm::vec3(0.f), {{0.f, 0.f}, {0.5f * r, 0.f}, {0.f, -0.5f * r}}, {{1.2f * r, 0.f}, {0.f, 1.2f * r}}},
        {"a streak across", {1.f, 0.f, 0.f}, {{0.f, 0.f}, {0.9f, 0.f}, {-0.9f, 0.f}, {1.f + 0.3f * r, 0.f}},
         {{1.f + 1.2f * r, 0.f}, {-1.f - 1.2f * r, 0.f}, {0.f, 1.2f * r}, {0.6f, -1.2f * r}}},
        {"a streak aslant", {0.6f, 0.8f, 0.f}, {{0.54f, 0.72f}, {-0.54f, -0.72f}},
         {{0.8f, -0.6f}, {-0.72f, 0.54f}, {0.78f, 1.04f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawList list = scene;
        Billboard b;
        b.position = {0.f, 0.f, 10.f};
        b.size = r;
        b.color = {1.f, 0.f, 0.f, 1.f};
        b.span = k.span;
        list.billboards.push_back(b);
        const std::vector<uint8_t> pixels = Draw(list);
        const auto red = [&](glm::vec2 at) {
            const int x = static_cast<int>(std::lround(static_cast<float>(size.x) * 0.5f + at.x * perUnit));
            const int y = static_cast<int>(std::lround(static_cast<float>(size.y) * 0.5f - at.y * perUnit));
            return static_cast<int>(pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4]);
        };
        const int background = red({-2.5f, 4.5f});
        for (glm::vec2 at : k.lit) EXPECT_GT(red(at), background + 150) << "lit at " << at.x << ", " << at.y;
        for (glm::vec2 at : k.dark) EXPECT_LE(red(at), background + 2) << "dark at " << at.x << ", " << at.y;
    }
}

// The first frame draws the canvas's pictures and glyphs with one program that does both;
// their own programs take over some seconds later, one a frame. The lobby (its pictures and
// captions over the road) drawn again and again looks the same in every frame, before and
// after they do: whether each frame makes its programs and uploads itself, or a session
// makes them between frames (with draws that must fill no pixel, nor leave a state behind).
class GlRendererFramesTest : public GlRendererTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(WorkBetweenFrames, GlRendererFramesTest, ::testing::Bool());

TEST_P(GlRendererFramesTest, TheFirstFrameLooksAsTheFramesAfterIt) {
    const bool between = GetParam();
    DrawList lobby;
    collector.Collect(game->world(), {}, lobby);
    const auto has = [&](UiKind kind) {
        return std::any_of(lobby.ui.begin(), lobby.ui.end(), [&](const UiItem& item) { return item.kind == kind; });
    };
    ASSERT_TRUE(has(UiKind::Sprite) && has(UiKind::Text));
    // Each frame then clears depth: a frame over the last one's depth draws in another slice
    // of the depth range, where coplanar faces may meet at another pixel.
    lobby.scene.covered = false;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::vector<uint8_t> first = Draw(lobby);
    // Each frame is read after the work between frames too: what that work draws must not
    // reach the picture.
    const auto drawn = [&] {
        window.renderer.Draw(lobby, size.x, size.y);
        if (between) window.renderer.BetweenFrames();
        return ReadFramebuffer(size.x, size.y);
    };
    if (between) window.renderer.BetweenFrames();
    for (int frame = 2; frame < GlRenderer::kSplitCanvasAfterFrames - 1; ++frame) {
        window.renderer.Draw(lobby, size.x, size.y);
        if (between) window.renderer.BetweenFrames();
    }
    for (int frame = GlRenderer::kSplitCanvasAfterFrames - 1; frame <= GlRenderer::kSplitCanvasAfterFrames + 4; ++frame) {
        const std::vector<uint8_t> later = drawn();
        ASSERT_EQ(later.size(), first.size());
        size_t different = 0;
        for (size_t i = 0; i < first.size(); ++i) different += first[i] != later[i] ? 1 : 0;
        EXPECT_EQ(different, 0u) << "frame " << frame;
    }
}

// The texts a first screen holds but does not show yet (its popups' captions) have their
// glyphs rasterised while the window opens, as the shown ones are: the first frame has none
// of them left to make.
TEST_F(GlRendererTest, AFirstScreensHiddenTextsHaveTheirGlyphsBeforeItsFirstFrame) {
    DrawList lobby;
    collector.Collect(game->world(), {}, lobby);
    // Each text as the renderer reads it: a plain label is one bold run.
    std::vector<TextRun> runs;
    const auto read = [&](const std::string& text, bool rich) {
        if (rich) ParseRichText(text, glm::vec4(1.f), 36.f, runs);
        else runs.assign(1, {text, glm::vec4(1.f), 36.f, true, false});
    };
    std::set<std::pair<uint32_t, bool>> shown;
    for (const UiItem& item : lobby.ui) {
        if (!item.text || (item.kind != UiKind::Text && item.kind != UiKind::RichText)) continue;
        read(*item.text, item.kind == UiKind::RichText);
        for (const TextRun& run : runs)
            for (size_t pos = 0; pos < run.text.size();) shown.insert({NextCodepoint(run.text, &pos), run.bold});
    }
    bool hiddenGlyph = false;
    for (const WarmText& t : lobby.warmTexts) {
        read(*t.text, t.rich);
        for (const TextRun& run : runs)
            for (size_t pos = 0; pos < run.text.size();)
                if (!shown.count({NextCodepoint(run.text, &pos), run.bold})) hiddenGlyph = true;
    }
    ASSERT_TRUE(hiddenGlyph) << "the lobby holds texts with glyphs it does not show";

    window.Prefetch(game->world());
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    for (const WarmText& t : lobby.warmTexts) {
        read(*t.text, t.rich);
        for (const TextRun& run : runs) EXPECT_TRUE(window.renderer.glyphs().Knows(run.text, run.bold)) << run.text;
    }
}

TEST_F(GlRendererTest, ArtAScreenHoldsButDoesNotShowIsPreparedOffTheFrame) {
    DrawList first;
    collector.Collect(game->world(), {}, first);
    std::string hidden;
    for (const Sprite* s : first.warmSprites) {
        const bool shown = std::any_of(first.ui.begin(), first.ui.end(),
                                       [&](const UiItem& item) { return item.sprite && item.sprite->path == s->path; });
        if (!shown) {
            hidden = s->path;
            break;
        }
    }
    ASSERT_FALSE(hidden.empty()) << "the lobby holds art it does not show yet (popups, other screens)";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    window.renderer.Draw(first, size.x, size.y);
    EXPECT_FALSE(window.renderer.sprites().Knows(hidden)) << "the first frame decoded art it does not show";

    DrawList steady;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!window.renderer.sprites().Uploaded(hidden) && std::chrono::steady_clock::now() < deadline) {
        collector.Collect(game->world(), {}, steady);
        window.renderer.Draw(steady, size.x, size.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(window.renderer.sprites().Uploaded(hidden)) << hidden << " was never made ready";
}

// A picture wholly off the canvas (waiting to slide in) or shrunk to nothing costs no draw,
// and one that reaches onto the canvas by any corner, turned or not, is still drawn.
TEST_F(GlRendererTest, CanvasQuadsOffTheCanvasAreLeftOutAndThoseReachingOnAreDrawn) {
    const float w = static_cast<float>(kCanvasWidth), h = static_cast<float>(kCanvasHeight);
    const float turn = 0.7071068f;
    struct Case {
        const char* what;
        CanvasRect rect;
        bool drawn;
    };
    const Case cases[] = {
        {"left of the canvas", {{-400.f, h * 0.5f}, {640.f, 160.f}}, false},
        {"above it", {{w * 0.5f, h + 200.f}, {640.f, 160.f}}, false},
        {"right of it, touching its edge", {{w + 100.f, h * 0.5f}, {200.f, 200.f}}, false},
        {"shrunk to nothing", {{w * 0.5f, h * 0.5f}, {0.f, 0.f}}, false},
        {"half over the left edge", {{0.f, h * 0.5f}, {300.f, 300.f}}, true},
        // Its centre and its unturned box lie off the canvas; a turned corner reaches on.
        {"turned over the bottom edge", {{w * 0.5f, -110.f}, {200.f, 200.f}, {turn, turn}, {-turn, turn}}, true},
    };
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    DrawList plain;
    const int plainCalls = window.renderer.Draw(plain, size.x, size.y).drawCalls;
    const std::vector<uint8_t> plainPixels = ReadFramebuffer(size.x, size.y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        UiItem& box = list.ui.emplace_back();
        box.kind = UiKind::Box;
        box.rect = c.rect;
        box.color = {0.9f, 0.2f, 0.1f, 1.f};
        const int calls = window.renderer.Draw(list, size.x, size.y).drawCalls;
        // A large box may take two draws (its middle filled apart).
        if (c.drawn) EXPECT_GT(calls, plainCalls);
        else EXPECT_EQ(calls, plainCalls);
        const double changed = DifferentShare(plainPixels, ReadFramebuffer(size.x, size.y));
        if (c.drawn) EXPECT_GT(changed, 0.0);
        else EXPECT_EQ(changed, 0.0);
    }
}


// Every GL object a renderer makes goes with it: a window opens renderers in turn within one
// context (a reopened one after a lost context, the tests' own), and what one left behind
// would stay until the context went.
TEST_F(GlRendererTest, ARendererClosedInALiveContextLeavesNoGlObjectBehind) {
    game->PressStart();
    Play(60);
    DrawList list;
    collector.Collect(game->world(), {}, list);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // GL names are small integers handed out in order; a few thousand covers any renderer.
    struct Kind {
        const char* what;
        GLboolean (*live)(GLuint);
    };
    const Kind kinds[] = {{"buffer", glIsBuffer}, {"vertex array", glIsVertexArray},
                          {"program", glIsProgram}, {"texture", glIsTexture}};
    auto liveNames = [&] {
        std::vector<std::set<GLuint>> names(std::size(kinds));
        for (size_t k = 0; k < std::size(kinds); ++k)
            for (GLuint n = 1; n < 4096; ++n)
                if (kinds[k].live(n)) names[k].insert(n);
        return names;
    };
    const auto before = liveNames();
    {
        GlRenderer other;
        std::string why;
        ASSERT_TRUE(other.Open(window.window.gles(), &why)) << why;
        // Past the frame where the canvas's own programs are made, so every kind is made.
        for (int frame = 0; frame <= GlRenderer::kSplitCanvasAfterFrames + 4; ++frame) other.Draw(list, size.x, size.y);
        const auto during = liveNames();
        ASSERT_GT(during[0].size(), before[0].size()) << "the other renderer made buffers of its own";
    }
    const auto after = liveNames();
    for (size_t k = 0; k < std::size(kinds); ++k) EXPECT_EQ(after[k], before[k]) << kinds[k].what << "s left behind";
}


// A large plain box (a dimmed screen, a dialog's panel) has its middle filled by a cheaper
// program once that program is made, and its rim by the shape program: the pixels are the
// ones the whole box drew, blended over the same backdrop, wherever the box lies.
TEST_F(GlRendererTest, ALargeBoxLooksTheSameWithItsMiddleFilledFlat) {
    struct Case {
        const char* what;
        CanvasRect rect;
        glm::vec4 color;
        bool split;  // large enough for a middle of its own
    };
    const float w = kCanvasWidth, h = kCanvasHeight;
    const Case cases[] = {
        {"the whole canvas dimmed", {{w * 0.5f, h * 0.5f}, {w, h}}, {0.02f, 0.03f, 0.08f, 0.6f}, true},
        {"a panel off pixel edges", {{333.3f, 777.7f}, {517.5f, 291.25f}}, {0.9f, 0.5f, 0.2f, 0.85f}, true},
        {"half off the canvas", {{40.f, h * 0.7f}, {600.f, 400.f}}, {0.1f, 0.7f, 0.3f, 1.f}, true},
        {"too small to split", {{w * 0.5f, 300.f}, {120.f, 60.f}}, {0.8f, 0.8f, 0.9f, 0.9f}, false},
    };
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // Under the plain backdrop, whose gradient the boxes are blended over.
    const auto listOf = [](const Case& c) {
        DrawList list;
        UiItem& box = list.ui.emplace_back();
        box.kind = UiKind::Box;
        box.rect = c.rect;
        box.color = c.color;
        return list;
    };
    // Each box whole: the first frame of a renderer of its own, which never splits a box.
    std::vector<std::vector<uint8_t>> whole;
    std::vector<int> wholeCalls;
    for (const Case& c : cases) {
        GlRenderer first;
        std::string why;
        ASSERT_TRUE(first.Open(window.window.gles(), &why)) << why;
        wholeCalls.push_back(first.Draw(listOf(c), size.x, size.y).drawCalls);
        whole.push_back(ReadFramebuffer(size.x, size.y));
    }
    // Past the frames after which the canvas's programs have all come.
    for (int frame = 0; frame < GlRenderer::kSplitCanvasAfterFrames + 8; ++frame) window.renderer.Draw(DrawList{}, size.x, size.y);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int calls = window.renderer.Draw(listOf(cases[i]), size.x, size.y).drawCalls;
        EXPECT_EQ(calls, wholeCalls[i] + (cases[i].split ? 1 : 0)) << "the middle is a draw of its own";
        const std::vector<uint8_t> now = ReadFramebuffer(size.x, size.y);
        ASSERT_EQ(now.size(), whole[i].size());
        int worst = 0;
        size_t different = 0;
        for (size_t k = 0; k < now.size(); ++k) {
            const int d = std::abs(int(now[k]) - int(whole[i][k]));
            worst = std::max(worst, d);
            different += d > 0 ? 1 : 0;
        }
        EXPECT_EQ(different, 0U) << "channels differ, by up to " << worst;
    }
}

}  // namespace
}  // namespace eng::desktop
