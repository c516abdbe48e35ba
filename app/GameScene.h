#pragma once
// The game scene as a designer would author it: the progress store, the sound bank, the
// camera rig, the resource manager with every template and shared effect, the stage
// controller with the road parent and the two tile materials, the racers placed on the
// road, and the screens. Building it does not start it: the scene's managers are created
// when the build returns, and the first frame enters the lobby.
//
//   eng::World world({.seed = 7});
//   world.prefs().SetInt("s22stage", 4);  // before the managers are created
//   GameScene scene = BuildGameScene(world);
//   world.Step(1.f / 60.f);               // lobby entry
#include <string>
#include <vector>

#include "platform/World.h"

namespace Vexor53 {
class TableStageAsset;
class TableCharacterAsset;
class TableBuffAsset;
}  // namespace Vexor53
class GameMainManager;
class GameDataManager;
class ResourceManager;
class GameSoundManager;
class GameCameraManager;
class GameUIManager;
class GameAdsHelper;

struct GameSceneOptions {
    // Tables other than the ones built into the program (kept alive by the caller).
    const Vexor53::TableStageAsset* stageAsset = nullptr;
    const Vexor53::TableCharacterAsset* characterAsset = nullptr;
    const Vexor53::TableBuffAsset* buffAsset = nullptr;
    // The analytics, game-services and notification managers (app/ServicesScene.h).
    bool services = false;
};

struct GameScene {
    eng::Ref<GameMainManager> main;
    eng::Ref<GameDataManager> data;
    eng::Ref<ResourceManager> resources;
    eng::Ref<GameSoundManager> sound;
    eng::Ref<GameCameraManager> camera;
    eng::Ref<GameUIManager> ui;
    eng::Ref<GameAdsHelper> ads;
    eng::Ref<eng::Transform> roadParent;
};

GameScene BuildGameScene(eng::World& world, const GameSceneOptions& options = {});

// What the scene is made from, for checks and tools.
struct GameSceneContent {
    int characterCount = 0;              // player templates, one per character row
    int racerCount = 0;                  // racers placed on the road
    std::vector<std::string> enemyModels;  // every SINGLE_ENEMY_MODEL of the stage table
};
GameSceneContent DescribeGameScene(const GameSceneOptions& options = {});
