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
