/*
 * Checks how a marked-up string is cut into runs that each carry their own text, size, weight,
 * slant and colour. Cases are parsed with white and size 36 as the base style, and Describe
 * flattens the resulting runs into one string, so a whole list is compared at once and a failure
 * is readable. The run vector is shared between cases, so the parser has to replace its contents
 * rather than append.
 */
#include "platform/desktop/RichTextMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace eng::desktop {
namespace {

// Bold, italic and colour are written only where they differ from plain white text, so an unstyled
// run of size 36 is just [x|36]. The size is cut to a whole number.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string s;
    for (const TextRun& r : runs) {
        s += "[" + std::string(r.text) + "|" + std::to_string(static_cast<int>(r.size));
        if (r.bold) s += "|b";
        if (r.italic) s += "|i";
        if (r.color != glm::vec4(1.f)) {
            char hex[16];
            // Adding 0.5 rounds to the nearest byte: a channel of 128/255 may come back as 127.99,
            // which a bare cast would print as 7f instead of 80.
            std::snprintf(hex, sizeof hex, "|%02x%02x%02x%02x", static_cast<int>(r.color.r * 255 + 0.5f),
                          static_cast<int>(r.color.g * 255 + 0.5f), static_cast<int>(r.color.b * 255 + 0.5f),
                          static_cast<int>(r.color.a * 255 + 0.5f));
            s += hex;
        }
        s += "]";
    }
    return s;
}

TEST(RichTextMarkup, SplitsIntoStyledRunsAndKeepsWhatItDoesNotKnow) {
    struct Case {
        std::string text, want;
    };
    // A rejected opening tag takes its closing tag with it: both stay in one run as text, since
    // there is no open style left for the closing tag to end.
    const Case cases[] = {
        {"1,234", "[1,234|36]"},
        {"<b>MAX</b> Lv", "[MAX|36|b][ Lv|36]"},
        {"x<color=#FF0000>red</color>y", "[x|36][red|36|ff0000ff][y|36]"},
        {"<color=#00FF0080>half</color>", "[half|36|00ff0080]"},
        {"<color=yellow>Y</color>", "[Y|36|ffeb04ff]"},
        {"<size=72>BIG</size>small", "[BIG|72][small|36]"},
        {"<size=50px>px</size>", "[px|50]"},
        {"<b><color=#0000FF>both</color></b>", "[both|36|b|0000ffff]"},
        {"<i>it</i>", "[it|36|i]"},
        // Malformed or unknown markup stays as written.
        {"<color=#12>x</color>", "[<color=#12>x</color>|36]"},
        {"a<wave>b", "[a<wave>b|36]"},
        {"<size=-3>n</size>", "[<size=-3>n</size>|36]"},
        {"</b>stray", "[</b>stray|36]"},
        {"open <b", "[open <b|36]"},
        {"<b>unclosed", "[unclosed|36|b]"},
        {"", ""},
    };
    std::vector<TextRun> runs;
    for (const Case& c : cases) {
        ParseRichText(c.text, glm::vec4(1.f), 36.f, runs);
        EXPECT_EQ(Describe(runs), c.want) << c.text;
    }
}

TEST(RichTextMarkup, DeepNestingNeitherOverflowsNorLosesTheText) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "<b>";
    text += "deep";
    for (int i = 0; i < 40; ++i) text += "</b>";
    text += "after";
    std::vector<TextRun> runs;
    ParseRichText(text, glm::vec4(1.f), 36.f, runs);
    std::string visible;
    // The joined text is searched, not compared whole, so the test leaves open whether tags past
    // some depth show up as text.
    for (const TextRun& r : runs) visible += std::string(r.text);
    EXPECT_NE(visible.find("deep"), std::string::npos);
    EXPECT_TRUE(visible.ends_with("after"));
    EXPECT_TRUE(runs.front().bold);
}

}  // namespace
}  // namespace eng::desktop
