#include "platform/desktop/GlyphAtlas.h"

#include <gtest/gtest.h>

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
