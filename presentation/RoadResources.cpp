/*
 * Looks up a road colour or an obstacle template by theme number, and draws one template at random
 * from a theme's list.
 */
#include "presentation/RoadResources.h"

#include "library/GameUtility.h"
#include "platform/World.h"

namespace {
eng::Color ColorAt(const std::vector<eng::Color>& list, int theme) {
    // Themes count from 1 and the lists from 0: theme 3 reads entry 2, while theme 0 gives -1,
    // which is no entry and falls back to white.
    const int index = theme - 1;
    return GameUtility::OutOfRange(index, list) ? eng::Color::White() : list[static_cast<size_t>(index)];
}
}  // namespace

eng::Color RoadResources::GetRoadColorByTheme(int theme) const { return ColorAt(RoadColorList, theme); }

eng::Color RoadResources::GetRoadUpperColorByTheme(int theme) const { return ColorAt(RoadUpperColorList, theme); }

const std::vector<const eng::Prefab*>& RoadResources::ObstacleListByTheme(int theme) const {
    switch (theme) {
        case 2: return GoResObstaclesTheme2;
        case 3: return GoResObstaclesTheme3;
        case 4: return GoResObstaclesTheme4;
        case 5: return GoResObstaclesTheme5;
        case 6: return GoResObstaclesTheme6;
        case 7: return GoResObstaclesTheme7;
        default: return GoResObstaclesTheme1;
    }
}

const eng::Prefab* RoadResources::GetRandResObstacle(int theme) const {
    const auto& list = ObstacleListByTheme(theme);
    if (list.empty()) return nullptr;
    // The upper bound is exclusive: a list of four gives 0 to 3, so the draw is a valid index.
    const int index = eng::World::Current().random().Range(0, static_cast<int>(list.size()));
    return list[static_cast<size_t>(index)];
}
