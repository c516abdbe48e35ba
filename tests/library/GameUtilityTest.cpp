/*
 * Checks index bounds, thousands grouping and saturating 32-bit addition against literal expected
 * results. The formatting and addition cases sit in tables, and a failing row prints its input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "library/GameUtility.h"

namespace {

TEST(OutOfRange, AbsentAndEmptyCollectionsAreOutOfRangeForEveryIndex) {
    const std::vector<int>* absent = nullptr;
    const std::vector<int> empty, three{1, 2, 3};
    EXPECT_TRUE(GameUtility::OutOfRange(0, absent));
    EXPECT_TRUE(GameUtility::OutOfRange(0, empty));
    EXPECT_FALSE(GameUtility::OutOfRange(2, three));
    EXPECT_FALSE(GameUtility::OutOfRange(0, &three));
    EXPECT_TRUE(GameUtility::OutOfRange(3, three));
    EXPECT_TRUE(GameUtility::OutOfRange(-1, three));
    // The count form takes a size in place of a collection: index 5 of 5 is out, index 4 is the
    // last inside.
    EXPECT_TRUE(GameUtility::OutOfRange(5, 5));
    EXPECT_FALSE(GameUtility::OutOfRange(4, 5));
}

TEST(CommaThreeDigits, GroupsThousandsAndKeepsUpToTwoRoundedDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},           {999, "999"},       {1000, "1,000"},  {1234567, "1,234,567"},
                 {-1000, "-1,000"},  {12.5, "12.5"},     {0.004, "0"},     {1234.567, "1,234.57"},
                 {-0.004, "0"},      {999.999, "1,000"}, {0.1, "0.1"},     {1000000, "1,000,000"}};
    for (const auto& c : cases) EXPECT_EQ(GameUtility::GetCommaThreeDigits(c.value), c.text) << c.value;
    EXPECT_EQ(GameUtility::GetCommaThreeDigits(1234), "1,234");
    // Written as a subtraction because 2147483648 does not fit in int. Negating this value in int
    // would overflow.
    EXPECT_EQ(GameUtility::GetCommaThreeDigits(-2147483647 - 1), "-2,147,483,648");
    EXPECT_EQ(GameUtility::GetCommaThreeDigits(0), "0");
}

}  // namespace

namespace {

TEST(GameUtilitySaturatingAdd, HoldsAtTheEndsOfThe32BitRange) {
    struct Case {
        int a, b, sum;
    };
    // Sums past either end stick there, while INT32_MIN + INT32_MAX fits and must give exactly -1.
    const Case cases[] = {
        {2, 3, 5},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX - 10, 100, INT32_MAX},
        {INT32_MIN, -1, INT32_MIN},
        {INT32_MIN, INT32_MAX, -1},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {-5, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtility::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
