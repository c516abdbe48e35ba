#pragma once
// The main camera as the scene holds it: an orthographic camera tagged "MainCamera" with
// its GameCameraManager, a gradient backdrop, and the background picture made of three
// scrolling pieces, each 21.95 units long. Also the per-theme background materials.
#include <vector>

#include "platform/Presentation.h"
#include "platform/World.h"

class GameCameraManager;

// One material per theme (index = theme − 1) for the gradient and for the picture pieces;
// the scene hands them to ResourceManager as MatBgGradientList and MatBgImgList.
struct ThemeMaterials {
    std::vector<eng::Material*> gradients;
    std::vector<eng::Material*> images;
};
inline constexpr int kThemeCount = 7;
// Creates the 7 + 7 materials in the world's resources.
ThemeMaterials CreateThemeMaterials(eng::World& world);

// Builds the camera rig under `parent` (a root object when none) and returns its manager.
// The pieces lie behind the road on a level plane while the camera is in its in-game
// framing, and creep towards the viewer as they scroll.
GameCameraManager* BuildCameraRig(eng::World& world, eng::Transform* parent = nullptr);
