#include "platform/desktop/GlyphAtlas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "platform/Log.h"

namespace eng::desktop {
namespace {

TEST(GlyphAtlas, DecodesUtf8AndNeverReadsPastABrokenSequence) {
    struct Case {
        std::string text;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"A1,", {'A', '1', ','}},
        {"\xC3\xA9", {0xE9}},                          // é
        {"\xED\x95\x9C\xEA\xB8\x80", {0xD55C, 0xAE00}},  // 한글
        {"\xF0\x9F\x8E\x86", {0x1F386}},               // a firework
        {"\x80" "A", {0xFFFD, 'A'}},                   // a stray continuation byte
        {"\xED\x95", {0xFFFD}},                        // cut short at the end
        {"\xC3" "A", {0xFFFD, 'A'}},                   // cut short by the next character
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        size_t pos = 0;
        while (pos < c.text.size()) {
            const size_t before = pos;
            got.push_back(NextCodepoint(c.text, &pos));
            ASSERT_GT(pos, before) << "always moves on";
            ASSERT_LE(pos, c.text.size());
        }
        EXPECT_EQ(got, c.want) << c.text;
    }
}

}  // namespace
}  // namespace eng::desktop

namespace eng::desktop {
namespace {

// A font the environment names that cannot be opened gives way to the installed one with
// one message; text stays on.
TEST(GlyphAtlas, ABadFontFromTheEnvironmentFallsBackToTheInstalledFont) {
    if (InstalledFontFile(false).empty()) GTEST_SKIP() << "no font is installed here";
    const struct {
        const char* name;
        const char* value;
        size_t messages;
    } cases[] = {{"missing file", "/nonexistent/font.ttf", 1}, {"not a font", "/etc/hostname", 1}, {"unset", nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value) ::setenv("STAIRHOP_FONT", c.value, 1);
        else ::unsetenv("STAIRHOP_FONT");
        std::vector<std::string> lines;
        Log::Capture(&lines);
        GlyphAtlas atlas;
        std::string why;
        EXPECT_TRUE(atlas.LoadFonts(&why)) << why;
        EXPECT_TRUE(atlas.LoadFonts(&why)) << "asked again";
        Log::Capture(nullptr);
        ASSERT_EQ(lines.size(), c.messages);
        if (c.messages) {
            EXPECT_NE(lines[0].find(std::string("STAIRHOP_FONT names ") + c.value), std::string::npos) << lines[0];
        }
    }
    ::unsetenv("STAIRHOP_FONT");
}

// A solid 12x12 block as the glyph: the outline reaches it on every side, the shadow falls
// down and to the right only, and copies that overlap build up rather than replace.
TEST(GlyphAtlas, BakesTheOutlineAroundAndTheShadowBelowRightOfAGlyph) {
    constexpr int kSide = 12, kPad = 3, kPadBottom = 5, kCellW = kSide + 2 * kPad, kCellH = kSide + kPad + kPadBottom;
    const std::vector<float> block(kSide * kSide, 1.f);
    constexpr size_t kStride = (kCellW + 2) * 2;  // a wider atlas row: the cell must keep to its own texels
    std::vector<uint8_t> cells(kStride * kCellH, 7);
    BakeGlyphCell(block.data(), kSide, kSide, kPad, kPad, kCellW, kCellH, cells.data(), kStride);
    const float one = GlyphAtlas::kOutlineAlpha, two = 1.f - (1.f - one) * (1.f - one);
    struct Case {
        const char* where;
        int x, y;  // relative to the glyph's top-left texel, y down
        int glyph;
        float dark;
    };
    const Case cases[] = {
        {"inside: all five copies", 6, 6, 255, 1.f - std::pow(1.f - one, 5.f)},
        {"left: one outline copy", -2, 6, 0, one},
        {"above: one outline copy", 6, -2, 0, one},
        {"right: outline and shadow", 13, 6, 0, two},
        {"below right: the shadow alone", 13, 15, 0, one},
        {"above left: out of the shadow's way", -2, -3, 0, 0.f},
        {"far below left: nothing", -3, 16, 0, 0.f},
    };
    for (const Case& c : cases) {
        const uint8_t* texel = &cells[static_cast<size_t>(c.y + kPad) * kStride + static_cast<size_t>(c.x + kPad) * 2];
        EXPECT_EQ(texel[0], c.glyph) << c.where;
        EXPECT_NEAR(texel[1], c.dark * 255.f, 1.f) << c.where;
    }
    for (int y = 0; y < kCellH; ++y)
        for (size_t b = kCellW * 2; b < kStride; ++b) ASSERT_EQ(cells[y * kStride + b], 7) << "past the cell, row " << y;
}

// A glyph's quad keeps to the inked texels of its cell and one empty texel round them,
// whichever channel holds the ink, never past the cell, and reads nothing of the texels
// beside the cell in the atlas's row.
TEST(GlyphAtlas, AGlyphsQuadKeepsToTheInkedPartOfItsCell) {
    constexpr int kCellW = 10, kCellH = 16;
    constexpr size_t kStride = (kCellW + 3) * 2;
    struct Inked {
        int x, y, channel;
    };
    struct Case {
        const char* what;
        std::vector<Inked> ink;
        CellBounds want;
    };
    const Case cases[] = {
        {"a small letter, empty rows above and below", {{3, 7, 0}, {5, 9, 0}}, {2, 6, 7, 11}},
        {"only its outline and shadow", {{4, 4, 1}, {6, 12, 1}}, {3, 3, 8, 14}},
        {"ink at the cell's edges", {{0, 0, 0}, {kCellW - 1, kCellH - 1, 1}}, {0, 0, kCellW, kCellH}},
        {"nothing", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> cells(kStride * kCellH, 0);
        for (int y = 0; y < kCellH; ++y)
            for (size_t b = kCellW * 2; b < kStride; ++b) cells[y * kStride + b] = 200;  // the next cell's ink
        for (const Inked& i : c.ink) cells[static_cast<size_t>(i.y) * kStride + static_cast<size_t>(i.x) * 2 + i.channel] = 90;
        const CellBounds got = InkedCellBounds(cells.data(), kCellW, kCellH, kStride);
        EXPECT_EQ(got.x0, c.want.x0);
        EXPECT_EQ(got.y0, c.want.y0);
        EXPECT_EQ(got.x1, c.want.x1);
        EXPECT_EQ(got.y1, c.want.y1);
    }
}

}  // namespace
}  // namespace eng::desktop
