#include "platform/desktop/Letterbox.h"

#include <gtest/gtest.h>

#include <optional>

namespace eng::desktop {
namespace {

TEST(Letterbox, FitsTheCanvasInAnyDrawableWithCentredBars) {
    struct Case {
        int w, h;
        Viewport want;
    };
    const Case cases[] = {
        {1080, 1920, {0, 0, 1080, 1920}},   // exact fit: no bar, not even a rounded one
        {540, 960, {0, 0, 540, 960}},
        {1280, 720, {437, 0, 405, 720}},    // landscape: bars left and right
        {1000, 1000, {218, 0, 563, 1000}},  // square
        {1080, 2400, {0, 240, 1080, 1920}}, // a tall phone: bars above and below
        {1, 1, {0, 0, 1, 1}},               // tiny: never an empty viewport
        {0, 720, {}},                       // minimised: nothing to draw into
    };
    for (const Case& c : cases) {
        const Viewport v = Letterbox(c.w, c.h);
        EXPECT_EQ(v, c.want) << c.w << "x" << c.h << " got " << v.x << "," << v.y << " " << v.width << "x" << v.height;
    }
}

TEST(Letterbox, WindowPointsMapToCanvasPixelsThroughHiDpiAndBars) {
    struct Case {
        glm::ivec2 window, drawable;
        glm::vec2 point;
        bool inside;
        glm::vec2 canvas;
    };
    const Case cases[] = {
        {{540, 960}, {540, 960}, {0, 0}, true, {0, 1920}},         // top-left corner is the canvas's top
        {{540, 960}, {540, 960}, {270, 480}, true, {540, 960}},
        {{540, 960}, {1080, 1920}, {270, 480}, true, {540, 960}},  // 2x HiDPI: window points, not pixels
        {{540, 960}, {1080, 1920}, {135, 720}, true, {270, 480}},
        {{1280, 720}, {1280, 720}, {100, 360}, false, {}},         // on the left bar
        {{1280, 720}, {1280, 720}, {640, 360}, true, {540, 960}},
        {{640, 360}, {1280, 720}, {320, 180}, true, {540, 960}},
    };
    for (const Case& c : cases) {
        const auto p = WindowToCanvas(c.point, c.window, c.drawable);
        ASSERT_EQ(p.has_value(), c.inside) << c.point.x << "," << c.point.y;
        if (!c.inside) continue;
        EXPECT_NEAR(p->x, c.canvas.x, 3.f);
        EXPECT_NEAR(p->y, c.canvas.y, 3.f);
    }
}

// A press on a bar lands on the canvas's nearest edge, so it keeps the half it was on.
TEST(Letterbox, BarPointsMapToTheNearestCanvasEdge) {
    struct Case {
        glm::ivec2 window, drawable;
        glm::vec2 point;
        std::optional<glm::vec2> canvas;
    };
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, {100, 360}, glm::vec2{0, 960}},        // the left bar: the left edge
        {{1280, 720}, {1280, 720}, {1200, 100}, glm::vec2{1080, 1653}},   // the right bar, high up
        {{640, 360}, {1280, 720}, {620, 180}, glm::vec2{1080, 960}},      // HiDPI, the right bar
        {{1280, 720}, {1280, 720}, {640, 360}, glm::vec2{540, 960}},      // inside: the point itself
        {{390, 844}, {780, 1688}, {300, 20}, glm::vec2{831, 1920}},       // a portrait phone's top bar
        {{0, 0}, {0, 0}, {10, 10}, std::nullopt},                          // no window
    };
    for (const Case& c : cases) {
        const auto p = WindowToNearestCanvas(c.point, c.window, c.drawable);
        ASSERT_EQ(p.has_value(), c.canvas.has_value()) << c.point.x << "," << c.point.y;
        if (!p) continue;
        EXPECT_NEAR(p->x, c.canvas->x, 3.f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(p->y, c.canvas->y, 3.f) << c.point.x << "," << c.point.y;
    }
}

TEST(Letterbox, DefaultWindowIsPortraitAndFitsTheScreen) {
    struct Case {
        glm::ivec2 screen, want;
    };
    const Case cases[] = {
        {{1920, 1080}, {540, 960}},
        {{3840, 2160}, {1080, 1920}},
        {{1366, 768}, {383, 682}},
        {{400, 1080}, {400, 711}},  // a narrow screen: the width decides
        {{0, 0}, {540, 960}},       // unknown screen
    };
    for (const Case& c : cases) {
        const glm::ivec2 s = DefaultWindowSize(c.screen);
        EXPECT_EQ(s, c.want) << c.screen.x << "x" << c.screen.y << " got " << s.x << "x" << s.y;
        if (c.screen.x > 0) {
            EXPECT_TRUE(s.x <= c.screen.x && s.y <= c.screen.y);
        }
    }
}

}  // namespace
}  // namespace eng::desktop
