/*
 * Table-driven checks of the three parsers behind the command-line options, called directly with
 * raw text. A good value comes back in an optional; a bad one gives an empty optional and a
 * message in the string passed by pointer. The tests compare both halves, because the messages are
 * what a user gets to read.
 */
#include <gtest/gtest.h>

#include "app/commands/CliArgs.h"

namespace {

TEST(CliArgs, WholeNumbersWithALowerBound) {
    struct Case {
        const char* text;
        int min;
        std::optional<int> expected;
    };
    // The accepted ceiling is 1000000000: that value parses, while 1000000001 is refused although
    // it still fits an int. The longer digit strings overflow int and must come back empty rather
    // than wrapped.
    const Case cases[] = {
        {"1", 1, 1},       {"30", 1, 30},      {"0", 0, 0},     {"0", 1, std::nullopt}, {"-1", 1, std::nullopt},
        {"-1", 0, std::nullopt}, {"", 1, std::nullopt}, {"3x", 1, std::nullopt}, {"+3", 1, std::nullopt},
        {"1.5", 1, std::nullopt}, {"1000000000", 1, 1000000000}, {"1000000001", 1, std::nullopt}, {"2147483648", 1, std::nullopt},
        {"99999999999999999999", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ParseIntAtLeast(c.text, c.min, &error), c.expected) << "'" << c.text << "' min " << c.min;
        if (!c.expected) {
            EXPECT_NE(error.find(c.text), std::string::npos) << "the message names the bad value";
        }
    }
}

TEST(CliArgs, SeedsAreUnsigned64Bit) {
    std::string error;
    EXPECT_EQ(ParseSeed("0", &error), 0u);
    EXPECT_EQ(ParseSeed("18446744073709551615", &error), 18446744073709551615ull);
    // The first entry is the largest 64-bit value plus one, so a parser that wraps would return 0
    // here.
    for (const char* bad : {"18446744073709551616", "-1", "", "12a", " 1"}) {
        EXPECT_FALSE(ParseSeed(bad, &error)) << bad;
        EXPECT_NE(error.find("unsigned 64-bit"), std::string::npos);
    }
}

TEST(CliArgs, StageRanges) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    };
    // A lone number is a range of one stage: "7" gives first 7 and last 7.
    const Case cases[] = {
        {"1-30", true, 1, 30}, {"5-5", true, 5, 5}, {"7", true, 7, 7},     {"40-45", true, 40, 45},
        {"0-3", false, 0, 0},  {"3-1", false, 0, 0}, {"1-", false, 0, 0},  {"-3", false, 0, 0},
        {"a-b", false, 0, 0},  {"1-2-3", false, 0, 0}, {"", false, 0, 0},  {"1--2", false, 0, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto r = ParseStageRange(c.text, &error);
        ASSERT_EQ(r.has_value(), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(r->first, c.first);
            EXPECT_EQ(r->last, c.last);
        } else {
            EXPECT_NE(error.find("A-B"), std::string::npos) << error;
        }
    }
    // A reversed range gets wording of its own besides the general A-B hint.
    std::string error;
    ParseStageRange("9-2", &error);
    EXPECT_NE(error.find("after the last"), std::string::npos) << error;
}

}  // namespace
