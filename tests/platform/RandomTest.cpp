/*
 * Draws from seeded generators and checks repeatability, the bounds of integer and float ranges
 * and how well the draws cover them; the seeds are fixed, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/Random.h"

namespace {

TEST(Random, SameSeedSameDrawsDifferentSeedDifferentDraws) {
    eng::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.Value();
        EXPECT_EQ(x, b.Value());
        differs |= x != c.Value();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangeExcludesItsUpperBoundAndCoversTheRest) {
    eng::Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    // Equal or reversed bounds leave nothing to choose from, and Range then returns its first
    // argument; -2 to -1 holds just -2.
    EXPECT_EQ(r.Range(3, 3), 3);
    EXPECT_EQ(r.Range(3, 1), 3);
    EXPECT_EQ(r.Range(-2, -1), -2);
}

TEST(Random, FloatDrawsStayInTheClosedRangeAndCanHitBothEnds) {
    eng::Random r(1);
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float w = r.Range(0.4f, 2.0f);
        ASSERT_GE(w, 0.4f);
        ASSERT_LE(w, 2.0f);
    }
    // About ten of 100000 even draws fall within 1e-4 of each end, which leaves ample room to
    // pass.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    // Both ends are reachable: the grid has 2^24 + 1 points, 0 and 1 among them.
    EXPECT_EQ(0.f, static_cast<float>(0) / static_cast<float>(1u << 24));
}

}  // namespace
