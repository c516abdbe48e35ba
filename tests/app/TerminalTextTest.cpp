/*
 * Checks that text from outside is made harmless to print, by turning control characters and
 * malformed UTF-8 into visible escapes while well-formed printable text passes unchanged.
 */
#include "app/TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, ControlsAndBrokenUtf8AreShownAsEscapes) {
    struct Case {
        std::string in, out;
    };
    // The NUL case gives its length, since a plain literal would end at the zero byte. The CSI
    // literal is split because a hex escape would otherwise swallow the digits 31. Malformed
    // sequences are escaped byte by byte.
    const Case cases[] = {
        {"STAGE_INDEX", "STAGE_INDEX"},
        {"스테이지 🎉", "스테이지 🎉"},
        {"a\x1b[2Jb", "a\\x1B[2Jb"},                       // clear screen
        {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},         // window title
        {"tab\tcr\rlf\n", "tab\\tcr\\rlf\\n"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},
        {"c1 \xc2\x9b" "31m", "c1 \\xC2\\x9B31m"},          // U+009B, the one-byte CSI
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},                   // U+00A0 is printable
        {"lone \x9b", "lone \\x9B"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},                 // truncated sequence
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xF4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::ForTerminal(c.in), c.out) << c.out;
    // The line variant keeps the line feed as a real break but still escapes the carriage return
    // before it.
    EXPECT_EQ(cli::ForTerminalLines("one\x1b\ntwo\r\n"), "one\\x1B\ntwo\\r\n");
}

}  // namespace
