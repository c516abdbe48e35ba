#pragma once
// The road's authored content: the tile template (pickups with their trigger volumes, goal
// line, idle and punch motions, item curves), the obstacle shapes of every theme, the
// electric effect, the ice block, the road colours per theme and the stored patterns.
#include <string>
#include <vector>

#include "platform/World.h"
#include "presentation/RoadResources.h"

namespace scene {

inline constexpr int kThemeCount = 7;
inline constexpr int kObstacleShapesPerTheme = 3;

struct RoadMaterials {
    eng::Material* road = nullptr;       // the tile's sides, recoloured per theme
    eng::Material* roadUpper = nullptr;  // the tile's top, recoloured per theme
};
RoadMaterials CreateRoadMaterials(eng::World& world);

// Registers the tile and obstacle templates and fills the road resources (tile template,
// colour lists, obstacle lists of the seven themes).
RoadResources CreateRoadResources(eng::World& world, const RoadMaterials& materials);

// The names of the obstacle shapes of a theme (1 to 7), as their templates are named.
std::vector<std::string> ObstacleShapeNames(int theme);

const eng::Prefab* CreateFxElectricTemplate(eng::World& world);
const eng::Prefab* CreateFreezeBlockTemplate(eng::World& world);

// Stored left/right patterns of the road.
std::vector<std::string> RoadPatterns();

}  // namespace scene
