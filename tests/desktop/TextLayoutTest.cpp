/*
 * Checks how styled runs are broken into lines, shrunk to fit a box and placed around a centre
 * point. Text passes through ParseRichText and then Lay; the resulting lines are ranges into one
 * glyph array, and each glyph names its run by index, so a layout can be read only together with
 * the runs it was made from. A font of fixed widths lets every expected number be worked out by
 * hand. The layout and runs are reused between cases, so both calls must replace earlier results.
 */
#include "platform/desktop/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/GlyphAtlas.h"

namespace eng::desktop {
namespace {

// A font whose every Latin glyph and space is 10 units wide at base size 10 (so 10 canvas
// pixels at size 10), Hangul and CJK twice that, bold a fifth wider.
class FixedMetrics final : public TextMetrics {
public:
    float baseSize() const override { return 10.f; }
    float ascent() const override { return 8.f; }
    float lineHeight() const override { return 12.f; }
    // Widths are in units of the base size, so the layout must scale them by run size / 10: a bold
    // Hangul syllable is 24 here and 48 at size 20.
    float Advance(uint32_t cp, bool bold) override { return (IsWideScript(cp) ? 20.f : 10.f) * (bold ? 1.2f : 1.f); }
};

// The lines as their text, "|" between lines, and "{n}" wherever a line starts or the run changes.
std::string Describe(const TextLayout& layout, const std::vector<TextRun>& runs) {
    std::string s;
    for (size_t l = 0; l < layout.lines().size(); ++l) {
        // The bar goes before each later line, not after each one, so an empty last line still
        // shows: "ab\n" reads "ab|".
        if (l) s += "|";
        const TextLine& line = layout.lines()[l];
        // No run has this index, so the first glyph of every line writes its run number even if
        // the run carries on from the line above.
        uint32_t run = UINT32_MAX;
        for (uint32_t i = line.first; i < line.first + line.count; ++i) {
            const PlacedGlyph& g = layout.glyphs()[i];
            if (g.run != run && runs.size() > 1) s += "{" + std::to_string(g.run) + "}";
            run = g.run;
            // Back to UTF-8 for readable failures.
            const uint32_t c = g.codepoint;
            if (c < 0x80) s += static_cast<char>(c);
            else if (c < 0x800) s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            else
                s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return s;
}

TEST(TextLayout, WrapsKeepsBreaksAndShrinksOnlyWhenItMust) {
    struct Case {
        const char* what;
        std::string text;
        float width, height;
        std::string want;
        float fitLo, fitHi;  // the fit it must settle on
    };
    const Case cases[] = {
        {"fits as it is", "hello world", 200, 100, "hello world", 1, 1},
        {"wraps at the space", "hello world", 60, 100, "hello|world", 1, 1},
        {"the line may be exactly full", "aa bb cc", 50, 100, "aa bb|cc", 1, 1},
        {"spaces inside a line stay", "a   b", 100, 100, "a   b", 1, 1},
        {"spaces at a wrap are dropped", "ab    cd", 30, 100, "ab|cd", 1, 1},
        {"explicit breaks stay, blank lines too", "a\n\nb", 200, 100, "a||b", 1, 1},
        {"a trailing break is an empty line", "ab\n", 200, 100, "ab|", 1, 1},
        {"spaces after an explicit break indent", "a\n  b", 200, 100, "a|  b", 1, 1},
        {"Hangul breaks between syllables", "안녕하세요", 50, 100, "안녕|하세|요", 1, 1},
        {"Hangul prefers the space", "좋은 하루", 50, 100, "좋은|하루", 1, 1},
        {"Latin next to Hangul does not break", "ab안녕", 50, 100, "ab안|녕", 1, 1},
        {"one long word shrinks rather than breaks", "supercalifragilistic", 100, 100, "supercalifragilistic", 0.49f, 0.5f},
        {"too tall shrinks just enough to rewrap", "aa bb cc dd", 50, 12, "aa bb cc|dd", 0.499f, 0.5f},
        {"a zero size sets no limit", "hello world", 0, 0, "hello world", 1, 1},
        {"too narrow for one letter breaks at the smallest fit", "abc", 5, 100, "ab|c", TextLayout::kMinFit,
         TextLayout::kMinFit},
        {"empty text lays out nothing", "", 100, 100, "", 1, 1},
    };
    FixedMetrics metrics;
    TextLayout layout;
    std::vector<TextRun> runs;
    for (const Case& c : cases) {
        ParseRichText(c.text, glm::vec4(1.f), 10.f, runs);
        layout.Lay(runs, {0.f, 0.f}, {c.width, c.height}, metrics);
        EXPECT_EQ(Describe(layout, runs), c.want) << c.what;
        EXPECT_GE(layout.fit(), c.fitLo) << c.what;
        EXPECT_LE(layout.fit(), c.fitHi) << c.what;
        // The smallest fit is the floor for shrinking: three letters in a width of 5 still do not
        // fit there, so the size limits below cannot be asked of it.
        if (layout.fit() == TextLayout::kMinFit) continue;  // may spill, by design
        if (c.height > 0.f) {
            EXPECT_LE(layout.height(), c.height + 0.02f) << c.what;
        }
        for (const TextLine& line : layout.lines()) {
            if (c.width > 0.f) {
                EXPECT_LE(line.width, c.width + 0.02f) << c.what;
            }
        }
    }
}

TEST(TextLayout, RunsKeepTheirStyleAcrossAWrap) {
    struct Case {
        std::string text;
        float width;
        std::string want;
    };
    // Bold letters are 12 wide: "a" and "bc" take 10 + 24 = 34 of 40, so "de" wraps, and "f" then
    // joins it at 34. In the last case 60 + 10 + 50 = 120 exceeds 100.
    const Case cases[] = {
        {"<color=#FF0000>red apple</color> pie", 50, "{0}red|{0}apple|{1}pie"},
        {"a<b>bc de</b>f", 40, "{0}a{1}bc|{1}de{2}f"},
        {"<size=20>BIG</size> small", 100, "{0}BIG|{1}small"},
    };
    FixedMetrics metrics;
    TextLayout layout;
    std::vector<TextRun> runs;
    for (const Case& c : cases) {
        ParseRichText(c.text, glm::vec4(1.f), 10.f, runs);
        layout.Lay(runs, {0.f, 0.f}, {c.width, 1000.f}, metrics);
        EXPECT_EQ(Describe(layout, runs), c.want) << c.text;
        // Must hold before the scales are compared, because a shrunk layout would multiply each of
        // them by the fit.
        ASSERT_EQ(layout.fit(), 1.f) << c.text;
        for (const PlacedGlyph& g : layout.glyphs())
            EXPECT_FLOAT_EQ(g.scale, runs[g.run].size / 10.f) << c.text << " glyph " << g.codepoint;
    }
}

TEST(TextLayout, LinesAreCentredAndStackedByTheirOwnSize) {
    FixedMetrics metrics;
    TextLayout layout;
    std::vector<TextRun> runs;
    // A size-20 line (24 px tall, ascent 16) over a size-10 one (12 px, ascent 8), centred on (100, 50).
    ParseRichText("<size=20>AB</size>\nabcd", glm::vec4(1.f), 10.f, runs);
    layout.Lay(runs, {100.f, 50.f}, {200.f, 200.f}, metrics);
    ASSERT_EQ(layout.lines().size(), 2u);
    EXPECT_FLOAT_EQ(layout.height(), 36.f);
    const PlacedGlyph& big = layout.glyphs()[layout.lines()[0].first];
    const PlacedGlyph& small = layout.glyphs()[layout.lines()[1].first];
    // Both lines are 40 wide, two letters of 20 and four of 10, so each starts 20 left of the
    // centre.
    EXPECT_FLOAT_EQ(big.x, 100.f - 20.f);
    // y runs upwards: the block is 36 high, so its top is 50 + 18 = 68, and the first baseline
    // lies 16 below it at 52. The second line starts 24 lower and has an ascent of 8, which gives
    // 36.
    EXPECT_FLOAT_EQ(big.baseline, 50.f + 18.f - 16.f);
    EXPECT_FLOAT_EQ(small.x, 100.f - 20.f);
    EXPECT_FLOAT_EQ(small.baseline, 50.f + 18.f - 24.f - 8.f);
    EXPECT_FLOAT_EQ(layout.glyphs()[1].x - big.x, 20.f) << "the pen moves by the run's own size";

    // Shrunk text scales positions and glyphs alike and stays centred.
    ParseRichText("abcdefghij", glm::vec4(1.f), 10.f, runs);
    layout.Lay(runs, {100.f, 50.f}, {50.f, 100.f}, metrics);
    EXPECT_NEAR(layout.fit(), 0.5f, 0.002f);
    EXPECT_NEAR(layout.glyphs().front().x, 75.f, 0.1f);
    // The right edge is the last glyph's start plus its shrunk width, 120 + 5 = 125, which mirrors
    // the left edge at 75 about the centre.
    EXPECT_NEAR(layout.glyphs().back().x + 10.f * layout.fit(), 125.f, 0.1f);
    EXPECT_NEAR(layout.glyphs().front().scale, layout.fit(), 1e-6f);
}

}  // namespace
}  // namespace eng::desktop
