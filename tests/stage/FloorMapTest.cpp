#include <gtest/gtest.h>

#include <algorithm>

#include "stage/FloorMap.h"

namespace {
std::vector<int> Sorted(const std::vector<int>& v) {
    std::vector<int> s = v;
    std::sort(s.begin(), s.end());
    return s;
}
}  // namespace

TEST(FloorMap, KeepsValuesByFloorAndTheListOfPresentFloors) {
    FloorMap<int> map;
    EXPECT_FALSE(map.Set(-1, 5));
    EXPECT_EQ(map.Find(-1), nullptr);
    EXPECT_EQ(map.Find(3), nullptr);
    for (int f : {4, 0, 9, 2}) EXPECT_TRUE(map.Set(f, f * 10));
    EXPECT_TRUE(map.Set(9, 91));  // replacing keeps one entry
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(*map.Find(9), 91);
    EXPECT_FALSE(map.Contains(3));
    EXPECT_FALSE(map.Contains(1000));
    EXPECT_EQ(Sorted(map.Floors()), (std::vector<int>{0, 2, 4, 9}));

    EXPECT_TRUE(map.Erase(0));
    EXPECT_FALSE(map.Erase(0));
    EXPECT_FALSE(map.Erase(7));
    EXPECT_EQ(Sorted(map.Floors()), (std::vector<int>{2, 4, 9}));
    EXPECT_EQ(*map.Find(4), 40);
    EXPECT_TRUE(map.Erase(9));
    EXPECT_TRUE(map.Set(0, 1));
    EXPECT_EQ(Sorted(map.Floors()), (std::vector<int>{0, 2, 4}));

    map.Clear();
    EXPECT_TRUE(map.Empty());
    for (int f = 0; f < 10; ++f) EXPECT_FALSE(map.Contains(f));
    // Cleared slots read as empty values when set again.
    EXPECT_TRUE(map.Set(4, 7));
    EXPECT_EQ(*map.Find(4), 7);
    EXPECT_EQ(map.Count(), 1);
}

// A band of floors climbing a long road: the window must follow it without growing with the
// road, every floor of the band must read back its own value (never the value of a floor a
// whole window away, which shares its ring slot), and floors set below or far above the
// window must still land.
TEST(FloorMap, WindowFollowsABandUpAnEndlessRoad) {
    FloorMap<int> map;
    constexpr int kBand = 150;
    int top = -1;
    for (int base = 0; base <= 1000000; base += 7) {
        for (; top < base + kBand; ++top) map.Set(top + 1, (top + 1) * 3);
        map.EraseBelow(base);
        ASSERT_EQ(map.Count(), top - base + 1) << base;
        for (int f : {base, base + 1, base + kBand / 2, top})
            ASSERT_TRUE(map.Find(f) && *map.Find(f) == f * 3) << f;
        ASSERT_FALSE(map.Contains(base - 1));
        ASSERT_FALSE(map.Contains(top + 1));
        ASSERT_FALSE(map.Contains(base - map.Capacity()));  // same slot as base
    }
    EXPECT_LE(map.Capacity(), 4 * kBand) << "the window grew with the road";
    for (int f : Sorted(map.Floors())) ASSERT_EQ(*map.Find(f), f * 3);

    // Below the window, then far above it: the window moves or grows to hold both.
    const int low = map.Floors().empty() ? 0 : Sorted(map.Floors()).front();
    EXPECT_TRUE(map.Set(low - 40, 1));
    EXPECT_TRUE(map.Set(low + 5000, 2));
    EXPECT_EQ(*map.Find(low - 40), 1);
    EXPECT_EQ(*map.Find(low + 5000), 2);
    EXPECT_EQ(*map.Find(low), low * 3);
    EXPECT_EQ(*map.Find(top), top * 3);

    // Forgetting everything below a floor far past the present ones empties the map.
    map.EraseBelow(top + 100000);
    EXPECT_TRUE(map.Empty());
    EXPECT_TRUE(map.Set(7, 70));
    EXPECT_EQ(*map.Find(7), 70);
}
