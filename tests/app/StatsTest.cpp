/*
 * Checks the summary statistics and the text progress bar used by the commands. The statistics are
 * plain functions on a list of numbers; the bar has a pure rendering function and an object that
 * writes the rendered text to a stream when drawing is enabled.
 */
#include <gtest/gtest.h>

#include "app/commands/ProgressBar.h"
#include "app/commands/Stats.h"

namespace {

TEST(Stats, PercentilesInterpolateBetweenRanksInAnyInputOrder) {
    const std::vector<double> v = {9, 1, 5, 3, 7};  // sorted: 1 3 5 7 9
    EXPECT_DOUBLE_EQ(Median(v), 5.0);
    EXPECT_DOUBLE_EQ(Percentile(v, 0), 1.0);
    EXPECT_DOUBLE_EQ(Percentile(v, 100), 9.0);
    // The rank is 0.9 x (5 - 1) = 3.6, so the result lies 0.6 of the way from 7 to 9.
    EXPECT_DOUBLE_EQ(Percentile(v, 90), 8.2);  // rank 3.6 between 7 and 9
    EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(Median({6}), 6.0);
    EXPECT_DOUBLE_EQ(Percentile({6}, 90), 6.0);
    // An empty list gives zero, so callers need no check of their own before asking.
    EXPECT_DOUBLE_EQ(Median({}), 0.0);
    EXPECT_DOUBLE_EQ(Mean({1, 2, 3, 10}), 4.0);
    EXPECT_DOUBLE_EQ(Mean({}), 0.0);
}

TEST(ProgressBar, RendersTheShareDoneAndDrawsOnlyOnATerminal) {
    EXPECT_EQ(ProgressBar::Render("sim", 0, 4, 8), "sim [........] 0% 0/4");
    EXPECT_EQ(ProgressBar::Render("sim", 1, 4, 8), "sim [##......] 25% 1/4");
    EXPECT_EQ(ProgressBar::Render("sim", 4, 4, 8), "sim [########] 100% 4/4");
    // A count beyond the total is cut to the total in the bar, the percentage and the count text
    // alike.
    EXPECT_EQ(ProgressBar::Render("sim", 9, 4, 8), "sim [########] 100% 4/4");

    std::ostringstream quiet, loud;
    {
        // Both bars are destroyed at the end of this block, so the streams read below also hold
        // what is written at destruction.
        ProgressBar off(quiet, "sim", 10, false);
        off.Update(5);
        ProgressBar on(loud, "sim", 10, true);
        on.Update(5);
    }
    EXPECT_EQ(quiet.str(), "");
    EXPECT_NE(loud.str().find("\r"), std::string::npos);
    EXPECT_NE(loud.str().find("5/10"), std::string::npos);
    EXPECT_NE(loud.str().find("\033[K"), std::string::npos) << "the line is cleared at the end";
}

}  // namespace
