/*
 * Pins down how number text is read and written with a dot for decimals and commas between
 * thousands. Accepted and refused spellings sit in separate tables, so loosening or tightening the
 * grammar means moving an entry from one to the other. The formatting test feeds its output back
 * into the parser, which ties the two directions together.
 */
#include "data/InvariantNumber.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using VexorLab::InvariantNumber;

TEST(InvariantNumber, ParseFloatAcceptsTheInvariantForms) {
    struct Case {
        const char* text;
        double value;
    };
    // A comma counts only between groups of three digits ahead of the point, so 12,345,678.25 is
    // one number. Underflow is accepted: 1e-400 reads as 0.
    for (const Case& c : {Case{"0", 0}, Case{"007", 7}, Case{"0.50", 0.5}, Case{"-1.5", -1.5}, Case{"+7", 7},
                          Case{".5", 0.5}, Case{"5.", 5}, Case{"2e-3", 0.002}, Case{"1E+3", 1000}, Case{"1,234", 1234},
                          Case{"12,345,678.25", 12345678.25}, Case{"-1,000", -1000}, Case{"999,999", 999999},
                          Case{"1e-400", 0}, Case{"1.7976931348623157e308", 1.7976931348623157e308}}) {
        auto parsed = InvariantNumber::ParseFloat(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
    }
}

TEST(InvariantNumber, ParseFloatRefusesWhatIsNotPlainlyANumber) {
    // Overflow gives no value, unlike underflow: 1e400 is refused. So are outer spaces, which
    // ParseInt tolerates.
    for (const char* text : {"", "12abc", "abc", "1.2.3", "1,2", "12,34", "1,2345", ",5", "1,", "1,,234", "1e", "e5",
                             "--1", "+-1", ".", "-", "1 000", " 1", "1 ", "0x10", "NaN", "nan", "Infinity", "-Infinity",
                             "inf", "1e400", "true", "1_000", "1.5,000"}) {
        EXPECT_FALSE(InvariantNumber::ParseFloat(text)) << text;
    }
}

TEST(InvariantNumber, GeneralFormatWritesTheShortestText) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{7, "7"}, Case{0.5, "0.5"}, Case{-0.0, "-0"}, Case{0, "0"}, Case{1234, "1234"},
                          Case{0.1, "0.1"}, Case{123456789012345, "123456789012345"}, Case{1e15, "1E+15"},
                          Case{1.5e16, "1.5E+16"}, Case{0.0001, "0.0001"}, Case{0.00001, "1E-05"},
                          Case{-2.5e-7, "-2.5E-07"}, Case{1e100, "1E+100"}, Case{100, "100"}, Case{0.35, "0.35"}}) {
        EXPECT_EQ(InvariantNumber::FormatGeneral(c.value), c.text) << c.text;
        // NAN equals nothing, so a failed parse cannot pass. Since -0.0 equals 0, only the text
        // check above guards the sign.
        EXPECT_EQ(InvariantNumber::ParseFloat(InvariantNumber::FormatGeneral(c.value)).value_or(NAN), c.value);
    }
}

TEST(InvariantNumber, ParseIntTakesDecimalWholeNumbersWithinRange) {
    EXPECT_EQ(InvariantNumber::ParseInt(" 42 "), 42);
    EXPECT_EQ(InvariantNumber::ParseInt("-2147483648"), -2147483648LL);
    EXPECT_EQ(InvariantNumber::ParseInt("+5"), 5);
    for (const char* text : {"", " ", "2147483648", "1.0", "1,000", "5x", "++5", "0x1"})
        EXPECT_FALSE(InvariantNumber::ParseInt(text)) << text;
    // Digits that overflow get another reason than text that is no whole number.
    EXPECT_EQ(InvariantNumber::WhyNotInt("2147483648"), "out of the 32-bit range");
    EXPECT_EQ(InvariantNumber::WhyNotInt("abc"), "not a whole number");
}

}  // namespace
