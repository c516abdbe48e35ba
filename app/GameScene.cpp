/*
 * Builds the game's managers, templates and pools in a world and returns pointers to the main
 * ones. DescribeGameScene first derives from the tables how many characters and racers and which
 * enemy models are needed, and BuildGameScene makes resources to match. It then ties the managers
 * together by setting their fields, so the order counts: the road object comes before the racers
 * and the main manager that use it, and the services are built on a scene whose interface is
 * already in place.
 */
#include "app/GameScene.h"

#include <algorithm>

#include "app/CameraRig.h"
#include "app/ServicesScene.h"
#include "app/SoundList.h"
#include "app/UiScene.h"
#include "app/scene/EffectTemplates.h"
#include "app/scene/RoadTemplates.h"
#include "app/scene/UnitTemplates.h"
#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "presentation/GameCameraManager.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/GameMainManager.h"
#include "stage/RaceUnit.h"
#include "platform/Log.h"
#include "services/AdsManager.h"
#include "services/GameAdsHelper.h"
#include "services/MediationController.h"
#include "ui/GameUIManager.h"

// Falls back to the shipped stage or character table where that option is null. The racer pool
// follows the largest ENEMY_COUNT among race stages: with race rows of 3 and 5 racerCount is 6,
// and with no race row it is still 1.
GameSceneContent DescribeGameScene(const GameSceneOptions& options) {
    const auto& stages = options.stageAsset ? *options.stageAsset : Vexor53::ShippedTableStageAsset();
    const auto& characters = options.characterAsset ? *options.characterAsset : Vexor53::ShippedTableCharacterAsset();
    GameSceneContent content;
    content.characterCount = static_cast<int>(characters.GetDataArray().size());
    int largestRace = 0;
    for (const auto& row : stages.GetDataArray()) {
        if (row.STAGE_MODE == static_cast<int>(eStageMode::Race)) largestRace = std::max(largestRace, row.ENEMY_COUNT);
        // Rows of every mode count here, not just races. The search keeps each model name once, in
        // order of first use, so the lists handed on for templates and icons hold no duplicates.
        if (!row.SINGLE_ENEMY_MODEL.empty() &&
            std::find(content.enemyModels.begin(), content.enemyModels.end(), row.SINGLE_ENEMY_MODEL) ==
                content.enemyModels.end())
            content.enemyModels.push_back(row.SINGLE_ENEMY_MODEL);
    }
    // One spare racer, so that the random pick of the pool still has a choice in the largest race.
    content.racerCount = largestRace + 1;
    return content;
}

namespace {
// The advert front with the shipped settings asset, and the ad manager with its mediation
// controller. A settings asset that cannot be read leaves the game without adverts.
eng::Ref<GameAdsHelper> BuildAdvertLayer(eng::World& world) {
    eng::GameObject* managerObject = world.CreateGameObject("VexorLab.AdsManager");
    auto* manager = managerObject->AddComponent<VexorLab::AdsManager>();
    manager->mediationController = managerObject->AddComponent<VexorLab::MediationController>();
    eng::GameObject* helperObject = world.CreateGameObject("GameAdsHelper");
    auto* helper = helperObject->AddComponent<GameAdsHelper>();
    std::string error;
    // On failure the error is logged and the helper is still returned, without settings, so
    // scene.ads is filled either way.
    helper->settings = VexorLab::GameSetting::Shipped(&error);
    if (!helper->settings) eng::Log::Error("adverts unavailable: " + error);
    return helper;
}
}  // namespace

GameScene BuildGameScene(eng::World& world, const GameSceneOptions& options) {
    // Stays open until the return, so the wiring below happens inside it; BuildCameraRig opens a
    // scope of its own within this one.
    eng::World::ConstructionScope scope(world);
    const GameSceneContent content = DescribeGameScene(options);
    GameScene scene;

    // Progress and tables first: the sound bank reads the stored mute flags when it is created.
    eng::GameObject* dataObject = world.CreateGameObject("GameDataManager");
    auto* data = dataObject->AddComponent<GameDataManager>();
    // Passed on as given, null included. The content above was counted from the same options,
    // which keeps pool sizes and tables in step when a table is replaced.
    data->AssetStage = options.stageAsset;
    data->AssetCharacter = options.characterAsset;
    data->AssetBuff = options.buffAsset;
    scene.data = data;

    scene.sound = BuildSoundManager(world);
    const ThemeMaterials themeMaterials = CreateThemeMaterials(world);
    scene.camera = BuildCameraRig(world);
    // These two calls add to the framing already in the manager, so they must run once per rig: a
    // second round would raise the yaw by 630 degrees in all, the same as 270, not 315. The pitch
    // is left alone, so the land that BuildCameraRig levelled against it stays level.
    TurnInGameFramingAlongRoad(*scene.camera);
    TurnLobbyFramingAlongRoad(*scene.camera);

    eng::GameObject* road = world.CreateGameObject("Road");
    scene.roadParent = road->transform();

    const scene::RoadMaterials roadMaterials = scene::CreateRoadMaterials(world);
    eng::GameObject* resObject = world.CreateGameObject("ResourceManager");
    auto* res = resObject->AddComponent<ResourceManager>();
    res->RoadRes = scene::CreateRoadResources(world, roadMaterials);
    res->RoadPatterns = scene::RoadPatterns();
    res->GoResPlayerList = scene::CreatePlayerTemplates(world, content.characterCount);
    // Both registrations take the same list, so that an enemy model has its icon as well as its
    // template.
    scene::RegisterEnemyTemplates(world, content.enemyModels);
    scene::RegisterUnitIcons(world, content.enemyModels);
    res->GoResSheepUnit = scene::CreateSheepTemplate(world);
    res->GoResFreezeBlock = scene::CreateFreezeBlockTemplate(world);
    res->GoResFxElectric = scene::CreateFxElectricTemplate(world);
    const scene::EffectTemplates effects = scene::CreateEffectTemplates(world);
    res->GoResFxGainItem = effects.gainItem;
    res->GoResFxGainCoin = effects.gainCoin;
    res->GoResFxFreezeDisappear = effects.freezeDisappear;
    res->GoResFxHitRacer = effects.hitRacer;
    res->GoResFxCoinFirework = effects.coinFirework;
    res->MatBgGradientList = themeMaterials.gradients;
    res->MatBgImgList = themeMaterials.images;
    const scene::SharedEffects shared = scene::PlaceSharedEffects(world, resObject->transform());
    res->FxExplosion = shared.explosion;
    res->FxSnowFalling = shared.snowFalling;
    res->FxResFirework = shared.resultFirework;
    for (eng::ParticleSystem* fx : shared.playerDust) res->PooledFxPlayerDustList.push_back(fx);
    for (eng::ParticleSystem* fx : shared.enemyDust) res->PooledFxEnemyDustList.push_back(fx);
    for (RaceUnit* racer : scene::PlaceRacers(world, road->transform(), content.racerCount))
        res->PooledRaceUnitList.push_back(racer);
    scene.resources = res;

    eng::GameObject* mainObject = world.CreateGameObject("GameMainManager");
    auto* main = mainObject->AddComponent<GameMainManager>();
    main->TransRoadParent = road->transform();
    main->MatRoad = roadMaterials.road;
    main->MatRoadUpper = roadMaterials.roadUpper;
    scene.main = main;

    res->GoResFxResCoin = CreateResultCoinTemplate(world);
    scene.ui = BuildUiScene(world);
    // The services builder receives the scene as filled so far; scene.ads is set just after it and
    // is not there yet.
    if (options.services) BuildServicesScene(world, scene);
    scene.ads = BuildAdvertLayer(world);
    return scene;
}
