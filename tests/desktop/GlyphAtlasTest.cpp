#include "platform/desktop/GlyphAtlas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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

}  // namespace
}  // namespace eng::desktop
