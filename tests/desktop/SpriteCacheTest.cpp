/*
 * Checks how a nine-slice grid is computed from a rect and its texture, and how the border width
 * it uses is read from a small text file. Both tests walk a table of cases and need no window or
 * GPU. The file cases share one temporary path, so they must run one after another.
 */
#include "platform/desktop/SpriteCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/TempPath.h"

namespace eng::desktop {
namespace {

TEST(NineSlice, CornersKeepTheDeclaredBorderAndShrinkOnlyWhenTheRectIsTooSmall) {
    struct Case {
        const char* what;
        glm::vec2 size;
        SpriteTexture texture;
        float border;           // on the canvas
        float uBorder, vBorder;  // in the texture
    };
    // The canvas border is capped at half the shorter side: at height 60, two borders of 48 would
    // overlap, so 30 is used on both axes. The texture fractions stay at 48/360 and 48/120, so
    // corners shrink whole instead of being cropped.
    const Case cases[] = {
        {"declared border, roomy rect", {600.f, 200.f}, {1, 360, 120, 48}, 48.f, 48.f / 360.f, 48.f / 120.f},
        {"the rect's size does not scale it", {1000.f, 400.f}, {1, 360, 120, 48}, 48.f, 48.f / 360.f, 48.f / 120.f},
        {"too low for two borders", {600.f, 60.f}, {1, 360, 120, 48}, 30.f, 48.f / 360.f, 48.f / 120.f},
        {"none declared: a quarter, as always", {600.f, 200.f}, {1, 360, 120, 0}, 50.f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        const SliceGrid g = NineSlice({100.f, 50.f}, c.size, c.texture);
        const float left = 100.f - c.size.x * 0.5f, bottom = 50.f - c.size.y * 0.5f;
        const float xs[4] = {left, left + c.border, left + c.size.x - c.border, left + c.size.x};
        const float ys[4] = {bottom, bottom + c.border, bottom + c.size.y - c.border, bottom + c.size.y};
        const float us[4] = {0.f, c.uBorder, 1.f - c.uBorder, 1.f};
        const float vs[4] = {1.f, 1.f - c.vBorder, c.vBorder, 0.f};  // texture rows run downwards
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(g.xs[i], xs[i]) << c.what << " x" << i;
            EXPECT_FLOAT_EQ(g.ys[i], ys[i]) << c.what << " y" << i;
            EXPECT_FLOAT_EQ(g.us[i], us[i]) << c.what << " u" << i;
            EXPECT_FLOAT_EQ(g.vs[i], vs[i]) << c.what << " v" << i;
        }
    }
}

TEST(SliceBorderFile, ReadsOneWholeNumberAndRejectsTheRest) {
    struct Case {
        const char* content;  // nullptr: no file at all
        bool ok;
        int border;
    };
    // The border may reach half the smaller of 120 and 200, so 60 passes and 61 fails. A missing
    // file succeeds with 0, yet a written 0 is rejected.
    const Case cases[] = {
        {nullptr, true, 0}, {"", true, 0},      {"48\n", true, 48}, {"48", true, 48},  {"60\n", true, 60},
        {"61\n", false, 0}, {"0\n", false, 0},  {"-4\n", false, 0}, {"4.5\n", false, 0}, {"48 48\n", false, 0},
        {"big\n", false, 0},
    };
    const std::string file = TempPath("stairhop_slice_border", ".slice");
    for (const Case& c : cases) {
        // Without this, the case with no file would read what an earlier run left behind.
        std::filesystem::remove(file);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the read.
        if (c.content) std::ofstream(file) << c.content;
        // Starting at -1 proves that the reader sets 0 even when it fails.
        int border = -1;
        std::string why;
        EXPECT_EQ(ReadSliceBorder(file, 120, 200, &border, &why), c.ok) << (c.content ? c.content : "(none)");
        EXPECT_EQ(border, c.border) << (c.content ? c.content : "(none)");
        EXPECT_EQ(why.empty(), c.ok) << why;
        if (!c.ok) {
            EXPECT_NE(why.find("slice border"), std::string::npos) << why;
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace eng::desktop
