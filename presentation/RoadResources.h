#pragma once
// The road's editor content held by the resource manager: the tile template, the two colour
// lists by theme and the obstacle templates of each of the seven themes.
#include <vector>

#include "platform/Resources.h"

struct RoadResources {
    std::vector<eng::Color> RoadColorList;
    std::vector<eng::Color> RoadUpperColorList;
    const eng::Prefab* GoResRoad = nullptr;
    std::vector<const eng::Prefab*> GoResObstaclesTheme1;
    std::vector<const eng::Prefab*> GoResObstaclesTheme2;
    std::vector<const eng::Prefab*> GoResObstaclesTheme3;
    std::vector<const eng::Prefab*> GoResObstaclesTheme4;
    std::vector<const eng::Prefab*> GoResObstaclesTheme5;
    std::vector<const eng::Prefab*> GoResObstaclesTheme6;
    std::vector<const eng::Prefab*> GoResObstaclesTheme7;

    // Entry theme - 1 of the list, white when there is none.
    eng::Color GetRoadColorByTheme(int theme) const;
    eng::Color GetRoadUpperColorByTheme(int theme) const;
    // A uniformly drawn obstacle template of the theme (themes 2 to 7 have their own list,
    // every other value uses theme 1's); none for an empty list, without a draw.
    const eng::Prefab* GetRandResObstacle(int theme) const;
    const std::vector<const eng::Prefab*>& ObstacleListByTheme(int theme) const;
};
