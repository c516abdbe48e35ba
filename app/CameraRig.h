#pragma once
// The main camera as the scene holds it: an orthographic camera tagged "MainCamera" with
// its GameCameraManager, a gradient backdrop, the land of three scrolling pieces, each 21.95
// units long, shown in both framings, and the in-game picture (a few clouds). Also the
// per-theme background materials.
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

// The stage scene's framings, as the editor sets them on the camera manager. The road's
// right step is +z and its left step -x: a view turned half-left about the vertical looks
// along their bisector, so the two steps climb the screen as mirror images, right step
// up-right and left step up-left. Turns the in-game framing (offset and angles) by that
// yaw, a little closer and looking a little ahead; the lobby's close framing of the
// character keeps its own.
// Written as 315°, the way the camera reads its own angles back: it eases its angles as
// plain numbers, so -45° would send it the long way round, a whole turn, every frame.
inline constexpr float kRoadViewYaw = 315.f;
// The in-game half-height of the view, and how far above the character its middle lies.
inline constexpr float kInGameCamSize = 5.5f;
inline constexpr float kInGameLookAhead = 1.2f;
void TurnInGameFramingAlongRoad(GameCameraManager& camera);
// The lobby's framing, turned the same way: the character stands at the foot of the road,
// low in a wider view, with the first floors climbing up-left and up-right behind it.
inline constexpr float kLobbyCamSize = 3.2f;
inline constexpr float kLobbyLookAhead = 0.5f;
void TurnLobbyFramingAlongRoad(GameCameraManager& camera);
// The sun's bearing in the camera's own frame (pitch down, then yaw to the right): it hangs
// over the viewer's left shoulder, so on screen it falls from the upper left in every
// framing; tops read brightest, faces turned left lit, faces turned right in shade.
inline constexpr glm::vec3 kSunEulerInView{40.f, 50.f, 0.f};

// Builds the camera rig under `parent` (a root object when none) and returns its manager.
// The rig carries the scene's sun, a warm light that turns with the camera.
// The pieces lie behind the road on a level plane while the camera is in its in-game
// framing (tilted a little in the lobby's), and creep towards the viewer as they scroll.
GameCameraManager* BuildCameraRig(eng::World& world, eng::Transform* parent = nullptr);
