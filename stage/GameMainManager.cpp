/*
 * Runs a stage from lobby to result. OnLobbyEnter resets the state, generates road records, places
 * the units of the mode and shows the first tiles; OnReadyGame then opens the run and OnStartGame
 * releases the player's opponents. During the run Update keeps the clock, while each jump passes
 * through OnJumpUnit to UpdateRoadWindow, which extends the records, shows the floors near the
 * units and drops those left behind. Records, tiles and obstacles sit in three maps keyed by
 * floor, and DeadlineFloor keeps fallen floors out of view. IsGamePlaying guards the result, so a
 * run can end only once.
 */
#include "stage/GameMainManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "data/GameDataHooks.h"
#include "data/GameDataManager.h"
#include "data/SoundType.h"
#include "data/TableStage.h"
#include "library/GameUtility.h"
#include "library/InstallHook.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/TweenManager.h"
#include "presentation/GameCameraManager.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/EnemyUnit.h"
#include "stage/GameConfig.h"
#include "stage/ObstacleUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"
#include "services/GameAdsHelper.h"
#include "ui/GameUIManager.h"

namespace {
constexpr const char* kTweenFxElecSurfaceValue = "TweenFxElecSurfaceValue";
// The id that TweenFxElectricValues puts on the thunder tween, by which OnLobbyEnter finds and
// kills it.
constexpr const char* kTweenFxElecAroundValue = "TweenFxElecAroundValue";
// Enough room for a whole shipped stage without growing during play.
constexpr int kReservedFloors = 1024;
// Road records kept below the lowest unit's band, for readers of floors just behind a unit.
constexpr int kKeptFloorsBelowBands = 128;
}  // namespace

// ---- creation and start ----------------------------------------------------------------

void GameMainManager::Awake() {
    MonoSingletonDontDestory<GameMainManager>::Awake();
    // 1024 is a power of two, so each ring gets exactly that many slots. FloorMap::Clear keeps the
    // storage, so later stages reuse it.
    CurrRoadDataDict.Reserve(kReservedFloors);
    CurrRoadUnitDict.Reserve(kReservedFloors);
    CurrObstacleUnitDict.Reserve(kReservedFloors);
    needFloors_.reserve(128);
    batch_.reserve(64);
    // It does no harm if there is no main camera yet: CamMng repeats this lookup while the
    // reference is empty.
    if (eng::Camera* cam = eng::Camera::main()) camMng_ = cam->GetComponent<GameCameraManager>();
    // A purchase in the progress store greets the player through this hook.
    InstallHook(DataHooks().playPlayerHello, +[] {
        // The unary plus turns the lambda into a plain function pointer, which cannot capture
        // anything. Manager and player are therefore looked up at the time of the call, and the
        // call does nothing when either is missing.
        if (GameMainManager* main = GameMainManager::Instance())
            if (PlayerUnit* player = main->Player.get()) player->PlayHello();
    });
}

void GameMainManager::Start() {
    // The advert layer starts before the lobby, whose offers ask whether adverts can be shown.
    if (GameAdsHelper* ads = GameAdsHelper::Instance()) ads->Init();
    OnLobbyEnter();
}

// Fills the cached reference on demand. The result can still be null, so callers have to test it.
GameCameraManager* GameMainManager::CamMng() const {
    if (!camMng_)
        if (eng::Camera* cam = eng::Camera::main()) camMng_ = cam->GetComponent<GameCameraManager>();
    return camMng_.get();
}

// The modes that end at GOAL_FLOOR. The length of the generated road, the goal tile and the result
// in OnJumpUnit all depend on this answer, so another mode with a goal has to be added here.
bool GameMainManager::IsGoalMode() const {
    return currStageMode_ == eStageMode::Race || currStageMode_ == eStageMode::Electric ||
           currStageMode_ == eStageMode::GoldBonus;
}

// Null covers two cases: the floor has no entry, or its entry holds an empty reference.
RoadUnit* GameMainManager::FindRoadUnit(int floor) const {
    const eng::Ref<RoadUnit>* unit = CurrRoadUnitDict.Find(floor);
    return unit ? unit->get() : nullptr;
}

// ---- lobby entry -----------------------------------------------------------------------

void GameMainManager::OnLobbyEnter() {
    GameSoundManager* sound = GameSoundManager::Instance();
    ResourceManager* res = ResourceManager::Instance();
    GameDataManager* data = GameDataManager::Instance();

    if (sound) {
        sound->PlayBgm(0);
        sound->StopSound(SoundType::TicTok);
        sound->StopSound(SoundType::RouletteLoop);
    }
    if (res) res->DisposeAllPooling();

    // Cleared before the lookup so that a failed one leaves no record of the previous stage. The
    // mode then becomes None, the theme 0, and InitRoadData generates nothing.
    currStageData_ = nullptr;
    if (data) {
        const int stage = data->Stage();
        currStageData_ = data->GetStageData(stage);
        if (!currStageData_) eng::Log::Error("stage table: no record for stage " + std::to_string(stage));
    }
    currStageMode_ = currStageData_ ? static_cast<eStageMode>(currStageData_->STAGE_MODE) : eStageMode::None;
    const int theme = currStageData_ ? currStageData_->STAGE_THEME : 0;
    if (currStageData_) ReportBadStageValues(*currStageData_);

    // -1 stands for no road yet, which makes GenerateNextRoadData start at the origin. This
    // counter and the next two are passed along with every request for a batch of road.
    LastRoadDataFloor = -1;
    RemainSnowLockFloor = currStageData_ ? currStageData_->ITEM_DROP_INTERVAL : 0;
    RemainElecFreeFloor = 0;
    remainThunderTime_ = 0.f;
    gamePlayingTime_ = 0.f;
    StageLimitTime = 0;
    DeadlineFloor = 0;
    fxElecLoopValue_ = GameConfig::FxElectricSurfaceValueStart;

    // The thunder cycle restarts itself from its completion callback, so it would run on into the
    // new stage if it were not killed. This has to happen before TweenFxElectricValues starts a
    // new cycle below, or two would run side by side.
    eng::TweenManager& tweens = world().tweens();
    if (tweens.IsTweening(kTweenFxElecSurfaceValue)) tweens.Kill(kTweenFxElecSurfaceValue);
    if (tweens.IsTweening(kTweenFxElecAroundValue)) tweens.Kill(kTweenFxElecAroundValue);

    if (currStageMode_ == eStageMode::Electric) {
        if (sound) sound->PlaySound(SoundType::ElectricLoop);
        TweenFxElectricValues();
    } else if (sound) {
        sound->StopSound(SoundType::ElectricLoop);
    }

    if (res && res->FxSnowFalling) {
        res->FxSnowFalling->gameObject()->SetActive(theme == 6);
        res->FxSnowFalling->Stop();
        res->FxSnowFalling->Play();
    }
    if (res && res->FxResFirework) {
        if (sound) sound->StopSound(SoundType::ResultFirework);
        res->FxResFirework->gameObject()->SetActive(false);
    }
    if (GameCameraManager* cam = CamMng()) cam->SetTheme(theme);
    if (res) {
        if (MatRoad) MatRoad->SetColor("_Color", res->RoadRes.GetRoadColorByTheme(theme));
        if (MatRoadUpper) MatRoadUpper->SetColor("_Color", res->RoadRes.GetRoadUpperColorByTheme(theme));
    }
    if (GameUIManager* ui = GameUIManager::Instance()) ui->OnLobbyEnter();

    CurrRoadDataDict.Clear();
    CurrRoadUnitDict.Clear();
    CurrObstacleUnitDict.Clear();
    // INT_MAX stands for nothing shown: the first floor shown replaces it through std::min, and
    // until then ForgetFloorsBelowBands skips its walks.
    shownFloorsFrom_ = INT_MAX;

    // The order matters. Units need the road record of their start floor, so the records come
    // first; InitRoads reads CurrFloor of the placed units, so it comes last.
    InitRoadData();
    InitPlayer();
    InitEnemy();
    InitSheeps();
    InitRacers();
    InitRoads();
}

// Each unit shows a band of floors, and a floor it leaves falls for a while after it is
// dropped (one per jump, at most); the pools are made that large before play.
void GameMainManager::ReservePools() {
    // Starts at 1 for the player. The stage record and the resource manager are used below without
    // a test, so the caller has to make sure that both exist.
    int units = 1;
    if (currStageMode_ == eStageMode::Race) units += static_cast<int>(RacerList.size());
    if (currStageMode_ == eStageMode::Shepherd) units += static_cast<int>(SheepList.size());
    if (currStageMode_ == eStageMode::Chaser && Enemy) ++units;
    // The floors below, the floors above and the unit's own floor: 3 below and 10 above would make
    // a band of 14.
    const int band = GameConfig::LowerFloorCountAroundUnit + GetUpperFloorCount() + 1;
    // Rounded up, plus one to spare: tiles that take 1 s to vanish and jumps of 0.3 s would give
    // ceil(3.33) + 1 = 5 falling tiles per unit.
    const int falling = static_cast<int>(std::ceil(GameConfig::RoadDisappearDuration / GameConfig::JumpDuration)) + 1;
    const int effects =
        ResourceManager::Instance()->ReserveForStage(currStageData_->STAGE_THEME, currStageMode_, units * (band + falling),
                                                                   units);
    // Hit effects ride on the unit that was hit.
    if (PlayerUnit* player = Player.get()) player->transform()->ReserveChildren(static_cast<size_t>(effects));
    for (size_t i = 0; i < RacerList.size(); ++i)
        if (RaceUnit* racer = RacerList[i].get()) racer->transform()->ReserveChildren(static_cast<size_t>(effects));
}

// Values the stage can still be built with, but not as the table meant it.
void GameMainManager::ReportBadStageValues(const Vexor53::TableStage& s) const {
    const std::string where = "stage table, STAGE_INDEX " + std::to_string(s.STAGE_INDEX) + ": ";
    // Only reported, not corrected: the value stays in currStageMode_ and takes the default
    // branches, so Update drops floors by the deadline in such a stage.
    if (s.STAGE_MODE < static_cast<int>(eStageMode::Chaser) || s.STAGE_MODE > static_cast<int>(eStageMode::GoldBonus))
        eng::Log::Error(where + "STAGE_MODE " + std::to_string(s.STAGE_MODE) + " is not a stage mode (1 to 5)");
    if (s.STAGE_THEME < 1 || s.STAGE_THEME > 7)
        eng::Log::Error(where + "STAGE_THEME " + std::to_string(s.STAGE_THEME) + " is not a theme (1 to 7)");
    // IsGoalMode looks at currStageMode_ and not at s, so OnLobbyEnter has to set the mode before
    // it calls this method.
    if (IsGoalMode() && s.GOAL_FLOOR < 1)
        eng::Log::Error(where + "GOAL_FLOOR " + std::to_string(s.GOAL_FLOOR) + " must be 1 or more");
    if (s.ELEC_DIST_FLOOR_MIN > s.ELEC_DIST_FLOOR_MAX)
        eng::Log::Error(where + "ELEC_DIST_FLOOR_MIN " + std::to_string(s.ELEC_DIST_FLOOR_MIN) +
                        " is above ELEC_DIST_FLOOR_MAX " + std::to_string(s.ELEC_DIST_FLOOR_MAX));
}

// ---- building the units ----------------------------------------------------------------

void GameMainManager::InitPlayer() {
    // The old player goes first and the reference is emptied, so any early return below leaves
    // Player null. InitRoads then shows no road and Update stops before the clock.
    if (PlayerUnit* old = Player.get()) world().DestroyImmediate(old->gameObject());
    Player.reset();
    ResourceManager* res = ResourceManager::Instance();
    const eng::Prefab* prefab = res ? res->GetCurrCharacterResouce() : nullptr;
    if (!prefab) return;
    const RoadFloorData* start = FindRoadData(0);
    if (!start) {
        eng::Log::Error("stage " + std::to_string(currStageData_ ? currStageData_->STAGE_INDEX : 0) +
                        ": the road has no floor 0, so there is no player");
        return;
    }
    eng::GameObject* go = world().Instantiate(prefab, TransRoadParent.get());
    PlayerUnit* player = go ? go->GetComponentInChildren<PlayerUnit>(true) : nullptr;
    if (!player) {
        // The instance is already in the scene under the road parent, so it has to be removed when
        // it turns out to hold no PlayerUnit.
        if (go) world().DestroyImmediate(go);
        eng::Log::Error("character template has no player unit");
        return;
    }
    Player = player;
    player->Init(*start);
    // Half a turn for the lobby; OnReadyGame replaces it with the direction given by the player's
    // floor.
    player->transform()->setLocalEulerAngles({0.f, 180.f, 0.f});
    if (GameCameraManager* cam = CamMng()) cam->Target = player->transform();
}

void GameMainManager::InitEnemy() {
    // Done before the mode is tested, so that the enemy of a chaser stage does not stay behind in
    // a stage of another mode.
    if (EnemyUnit* old = Enemy.get()) world().DestroyImmediate(old->gameObject());
    Enemy.reset();
    if (currStageMode_ != eStageMode::Chaser || !currStageData_) return;
    ResourceManager* res = ResourceManager::Instance();
    const eng::Prefab* prefab =
        res ? res->GetLoadedEnemyPrefab(currStageData_->STAGE_THEME, currStageData_->SINGLE_ENEMY_MODEL) : nullptr;
    if (!prefab) {
        eng::Log::Error("stage " + std::to_string(currStageData_->STAGE_INDEX) + ": no enemy template \"" +
                        currStageData_->SINGLE_ENEMY_MODEL + "\" for theme " +
                        std::to_string(currStageData_->STAGE_THEME));
        return;
    }
    // In this mode InitRoadData asks for road up to floor 100. A start floor beyond the generated
    // end is logged, and the stage goes on without an enemy.
    const RoadFloorData* start = FindRoadData(currStageData_->ENEMY_START_FLOOR);
    if (!start) {
        eng::Log::Error("stage " + std::to_string(currStageData_->STAGE_INDEX) + ": ENEMY_START_FLOOR " +
                        std::to_string(currStageData_->ENEMY_START_FLOOR) + " lies outside the generated road");
        return;
    }
    eng::GameObject* go = world().Instantiate(prefab, TransRoadParent.get());
    EnemyUnit* enemy = go ? go->GetComponentInChildren<EnemyUnit>(true) : nullptr;
    if (!enemy) {
        if (go) world().DestroyImmediate(go);
        return;
    }
    Enemy = enemy;
    enemy->Init(*start);
}

void GameMainManager::InitSheeps() {
    // In other modes this returns before the list is cleared, so SheepList can still hold
    // references from an earlier stage. The code that reads it therefore tests the mode first.
    if (currStageMode_ != eStageMode::Shepherd || !currStageData_) return;
    SheepList.clear();
    ResourceManager* res = ResourceManager::Instance();
    if (!res) return;
    for (int i = 0; i < currStageData_->ENEMY_COUNT; ++i) {
        // With ENEMY_START_FLOOR 10 and DIST_FLOOR_ENEMIES 5, sheep 0, 1 and 2 start on floors 10,
        // 15 and 20.
        const int floor = currStageData_->ENEMY_START_FLOOR + i * currStageData_->DIST_FLOOR_ENEMIES;
        const RoadFloorData* start = FindRoadData(floor);
        SheepUnit* sheep = start ? res->GetPooledSheepUnit() : nullptr;
        if (!sheep) {
            eng::Log::Error("stage " + std::to_string(currStageData_->STAGE_INDEX) + ": sheep " + std::to_string(i) +
                            (start ? " has no sheep template" : " starts outside the generated road"));
            continue;
        }
        sheep->Init(*start, false, -1);
        // Sheep that could not be placed are left out, so a position in the list need not equal
        // the number i.
        SheepList.push_back(eng::Ref<SheepUnit>(sheep));
    }
}

void GameMainManager::InitRacers() {
    if (currStageMode_ != eStageMode::Race || !currStageData_) return;
    RacerList.clear();
    ResourceManager* res = ResourceManager::Instance();
    if (!res) return;
    for (int i = 0; i < currStageData_->ENEMY_COUNT; ++i) {
        const int floor = currStageData_->ENEMY_START_FLOOR + i * currStageData_->DIST_FLOOR_ENEMIES;
        const RoadFloorData* start = FindRoadData(floor);
        // The pool is asked only when the start floor exists, so a racer without a floor takes
        // nothing from it. The message below uses start to tell the two failures apart.
        RaceUnit* racer = start ? res->GetPooledRaceUnit() : nullptr;
        if (!racer) {
            eng::Log::Error("stage " + std::to_string(currStageData_->STAGE_INDEX) + ": racer " + std::to_string(i) +
                            (start ? " has no free racer in the scene" : " starts outside the generated road"));
            continue;
        }
        racer->Init(*start);
        RacerList.push_back(eng::Ref<RaceUnit>(racer));
    }
}

// Shows the first tiles by treating each unit as if it had just landed on its own floor, without
// the drop animation. The first call already covers the bands of all units in the mode; the others
// make sure that enough road is generated ahead of their own unit.
void GameMainManager::InitRoads() {
    PlayerUnit* player = Player.get();
    if (!player) return;
    OnJumpUnit(player->CurrFloor, false);
    if (currStageMode_ == eStageMode::Race) {
        for (size_t i = 0; i < RacerList.size(); ++i)
            if (RaceUnit* racer = RacerList[i].get()) OnJumpUnit(racer->CurrFloor, false);
    } else if (currStageMode_ == eStageMode::Shepherd) {
        for (size_t i = 0; i < SheepList.size(); ++i)
            if (SheepUnit* sheep = SheepList[i].get()) OnJumpUnit(sheep->CurrFloor, false);
    } else if (currStageMode_ == eStageMode::Chaser) {
        if (EnemyUnit* enemy = Enemy.get()) OnJumpUnit(enemy->CurrFloor, false);
    }
}

// ---- ready and start -------------------------------------------------------------------

void GameMainManager::OnReadyGame() {
    GameDataManager* data = GameDataManager::Instance();
    // OnLobbyEnter sets the limit to 0, so it holds a usable value only from here on, with the
    // buffs that apply at this moment.
    if (data && currStageData_) StageLimitTime = data->GetBuffAppliedLimitTime(currStageData_->LIMIT_TIME);
    if (GameCameraManager* cam = CamMng()) cam->SetCamMode(false);
    if (GameSoundManager* sound = GameSoundManager::Instance())
        sound->PlayBgm(currStageData_ ? currStageData_->STAGE_THEME : 0);
    if (PlayerUnit* player = Player.get()) {
        if (const RoadFloorData* floor = FindRoadData(player->CurrFloor))
            player->transform()->setEulerAngles(floor->GetUnitEuler());
        player->SetLock(false);
    }
    // By now the units are placed, and ReservePools needs their number to size the pools.
    if (currStageData_ && ResourceManager::Instance()) ReservePools();
    // Until this is set, Update leaves the clock alone and OnResultGame, OnGainGold and OnGainSnow
    // return at once.
    IsGamePlaying = true;
}

// Unlocks only the player's opponents or sheep. The player's own lock was lifted in OnReadyGame,
// which has to be called first.
void GameMainManager::OnStartGame() {
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlayRandGoSound();
    if (currStageMode_ == eStageMode::Race) {
        for (size_t i = 0; i < RacerList.size(); ++i)
            if (RaceUnit* racer = RacerList[i].get()) racer->SetLock(false);
    } else if (currStageMode_ == eStageMode::Shepherd) {
        for (size_t i = 0; i < SheepList.size(); ++i)
            if (SheepUnit* sheep = SheepList[i].get()) sheep->SetLock(false);
    } else if (currStageMode_ == eStageMode::Chaser) {
        if (EnemyUnit* enemy = Enemy.get()) enemy->SetLock(false);
    }
}

// ---- per frame -------------------------------------------------------------------------

void GameMainManager::Update() {
    const float dt = world().time().deltaTime;
    // Counted before the early returns because the thunder tween it mirrors starts on lobby entry
    // and does not depend on IsGamePlaying. Each new cycle sets it back to the full interval.
    remainThunderTime_ -= dt;
    PlayerUnit* player = Player.get();
    if (!IsGamePlaying || !player || !currStageData_) return;
    GameUIManager* ui = GameUIManager::Instance();
    // The touch tutorial holds the run clock, so meanwhile no time limit runs out and no floor
    // falls.
    if (ui && ui->IsEnableTouchTutorial()) return;

    gamePlayingTime_ += dt;
    switch (currStageMode_) {
        case eStageMode::Shepherd:
        case eStageMode::Electric:
            // With a limit of 60 s and an alert of 10 s, the sound is requested in every frame
            // from 50 s on, until the result at 60 s.
            if (gamePlayingTime_ >= static_cast<float>(StageLimitTime) - GameConfig::StageLimitTimeTicTokAlertDuration)
                if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlayTicTokSound();
            if (gamePlayingTime_ >= static_cast<float>(StageLimitTime)) OnResultGame(false, eRunEndCause::TimeUp);
            break;
        case eStageMode::Race:
            break;
        default:
            // Floor n falls at DROP_START_DELAY + n * DROP_INTERVAL: with a delay of 3 s and an
            // interval of 0.5 s, floor 0 falls at 3 s and floor 4 at 5 s. At most one floor falls
            // per frame, so after a long frame the deadline catches up over the next ones.
            if (gamePlayingTime_ >= currStageData_->DROP_START_DELAY +
                                        currStageData_->DROP_INTERVAL * static_cast<float>(DeadlineFloor)) {
                DropFloor(DeadlineFloor);
                // The floor under the player has just fallen. The player is locked before falling
                // with it. As the deadline keeps rising while the run lasts, this can hold again
                // for later floors.
                if (DeadlineFloor >= player->CurrFloor) {
                    player->SetLock(true);
                    player->DropWithRoad();
                }
                // Bands start no lower than this value, so a floor that has fallen is not shown
                // again.
                ++DeadlineFloor;
            }
            break;
    }
}

// Takes a floor out of view; its road record stays. Floors with nothing shown are ignored, so
// callers need not check. Disappear comes before Erase because tile and obstacle point into the
// map's own slots, which Erase resets.
void GameMainManager::DropFloor(int floor) {
    if (const eng::Ref<RoadUnit>* tile = CurrRoadUnitDict.Find(floor)) {
        if (RoadUnit* unit = tile->get()) unit->Disappear();
        CurrRoadUnitDict.Erase(floor);
    }
    if (const eng::Ref<ObstacleUnit>* obstacle = CurrObstacleUnitDict.Find(floor)) {
        if (ObstacleUnit* unit = obstacle->get()) unit->Disappear();
        CurrObstacleUnitDict.Erase(floor);
    }
}

// ---- jumps -----------------------------------------------------------------------------

void GameMainManager::OnJumpUnit(int destFloor, bool isTweenDrop, bool isPlayer, bool isSuccess) {
    PlayerUnit* player = Player.get();
    if (currStageMode_ == eStageMode::Chaser) {
        EnemyUnit* enemy = Enemy.get();
        // Reports how many floors the enemy is ahead, or 0 once the player is level with it or
        // past it.
        if (player && enemy)
            if (GameUIManager* ui = GameUIManager::Instance())
                ui->OnJumpUnit(std::max(0, enemy->CurrFloor - player->CurrFloor));
    }
    if (IsGoalMode() && currStageData_ && destFloor == currStageData_->GOAL_FLOOR) {
        // Only a successful jump by the player wins. A failed one ends the run as WrongSide, and
        // any other unit that arrives ends it as RacerFirst. On a win the cause passed here is
        // ignored by OnResultGame.
        OnResultGame(isPlayer && isSuccess, isPlayer ? eRunEndCause::WrongSide : eRunEndCause::RacerFirst);
        // When a racer gets there first the camera turns to the goal tile; if that tile is not
        // shown, it keeps its target.
        if (currStageMode_ == eStageMode::Race && !isPlayer)
            if (GameCameraManager* cam = CamMng())
                if (RoadUnit* goal = FindRoadUnit(destFloor)) cam->Target = goal->transform();
    }
    if (currStageMode_ == eStageMode::Shepherd && isPlayer && !SheepList.empty()) {
        // The sheep react before the road window is updated, so the bands are built from the
        // floors they are on afterwards.
        for (size_t i = 0; i < SheepList.size(); ++i)
            if (SheepUnit* sheep = SheepList[i].get()) sheep->OnJumpPlayer();
    }
    UpdateRoadWindow(destFloor, isTweenDrop);
}

// Pool sizes, road generation and both band checks take the upper reach from here, which keeps
// them in step. In Electric mode the stage record can widen it: ELEC_DIST_FLOOR_MAX 30 gives at
// least 31 floors.
int GameMainManager::GetUpperFloorCount() const {
    if (currStageMode_ == eStageMode::Electric && currStageData_)
        return std::max(GameConfig::UpperFloorCountAroundUnitAtElectricMode, currStageData_->ELEC_DIST_FLOOR_MAX + 1);
    return GameConfig::UpperFloorCountAroundUnit;
}

// Appends to needFloors without clearing it, so the caller has to empty it first. The result is
// free of duplicates but not sorted: a unit further back adds its lower floors after the player's.
// The unit floors stay in unitFloors_ for InUnitBands, which has to run after this.
void GameMainManager::SetNeedDataFloorList(std::vector<int>& needFloors) const {
    const int upper = GetUpperFloorCount();
    const int lower = GameConfig::LowerFloorCountAroundUnit;
    // The player first, then the other units of the mode, each with the floors of its band
    // that no unit before it has listed (the bands are intervals, so a floor is listed
    // already exactly when an earlier band holds it).
    std::vector<int>& units = unitFloors_;
    units.clear();
    if (PlayerUnit* player = Player.get()) units.push_back(player->CurrFloor);
    if (currStageMode_ == eStageMode::Race) {
        for (size_t i = 0; i < RacerList.size(); ++i)
            if (RaceUnit* racer = RacerList[i].get()) units.push_back(racer->CurrFloor);
    } else if (currStageMode_ == eStageMode::Shepherd) {
        for (size_t i = 0; i < SheepList.size(); ++i)
            if (SheepUnit* sheep = SheepList[i].get()) units.push_back(sheep->CurrFloor);
    } else if (currStageMode_ == eStageMode::Chaser) {
        if (EnemyUnit* enemy = Enemy.get()) units.push_back(enemy->CurrFloor);
    }
    for (size_t u = 0; u < units.size(); ++u) {
        // If the deadline has already passed the whole band, from is greater than to and the unit
        // adds nothing.
        const int from = std::max({units[u] - lower, 0, DeadlineFloor});
        const int to = units[u] + upper;
        // Racers spread along the road, so a band often meets no earlier one at all.
        bool meets = false;
        for (size_t k = 0; k < u && !meets; ++k) meets = from <= units[k] + upper && to >= units[k] - lower;
        if (!meets) {
            for (int i = from; i <= to; ++i) needFloors.push_back(i);
            continue;
        }
        // With 2 floors below and 5 above, units on 10 and 14 have the bands 8 to 15 and 12 to 19.
        // The second starts at 12, finds it in the first band, jumps to 16 and adds 16 to 19.
        // Earlier bands are compared without the limit of 0 or the deadline, which is fine because
        // i starts at or above both.
        for (int i = from; i <= to;) {
            // A floor inside an earlier band is listed already, and so is the rest of that band.
            int listedTo = i - 1;
            for (size_t k = 0; k < u && listedTo < i; ++k)
                if (i >= units[k] - lower && i <= units[k] + upper) listedTo = units[k] + upper;
            if (listedTo >= i) {
                i = listedTo + 1;
            } else {
                needFloors.push_back(i++);
            }
        }
    }
}

void GameMainManager::UpdateRoadWindow(int destFloor, bool isTweenDrop) {
    // Records have to exist before tiles are shown, as ShowRoadUnit does nothing without one. With
    // 10 floors above and a reserve of 20, a jump to floor 75 asks for more road while the last
    // record lies below floor 105.
    if (LastRoadDataFloor < destFloor + GetUpperFloorCount() + GameConfig::MustHaveNextRoadDataCount) {
        const int goalLimit = IsGoalMode() && currStageData_ ? currStageData_->GOAL_FLOOR : -1;
        GenerateNextRoadData(true, goalLimit);
    }
    // The goal tile is marked whenever it comes into view, whether or not this update
    // generated road: the goal floor is fixed by the stage record.
    const int goalFloor = IsGoalMode() && currStageData_ ? currStageData_->GOAL_FLOOR : -1;

    needFloors_.clear();
    SetNeedDataFloorList(needFloors_);
    // Every unit's jump walks all the bands, and nearly every floor in them is shown already.
    // A floor's obstacle is settled in the same step that shows its tile (and a floor drops
    // with both), so a shown tile means there is nothing left to do for its floor.
    for (size_t i = 0; i < needFloors_.size(); ++i) {
        const int floor = needFloors_[i];
        if (CurrRoadUnitDict.Contains(floor)) continue;
        ShowRoadUnit(floor, isTweenDrop, floor == goalFloor);
        if (CurrObstacleUnitDict.Contains(floor)) continue;
        // The record of a floor describes the obstacle on the next one: if floor 11 has an
        // obstacle, it is shown and stored under floor 12.
        if (const RoadFloorData* before = FindRoadData(floor - 1); before && before->HasObstacle())
            ShowObstacleUnit(floor, isTweenDrop);
    }

    // The floor that the jumping unit's band has just left: with 3 floors below, a jump to 10
    // makes the band start at 7 and leaves 6. It stays if another unit, such as a racer further
    // back, still needs it. Near the start the number is negative and DropFloor finds nothing.
    const int below = destFloor - GameConfig::LowerFloorCountAroundUnit - 1;
    if (!InUnitBands(below)) DropFloor(below);
    ForgetFloorsBelowBands();
}

// The floors SetNeedDataFloorList listed last are the union of the units' bands, each
// from max(unit - lower, 0, deadline) to unit + upper.
bool GameMainManager::InUnitBands(int floor) const {
    // These bounds repeat the ones in SetNeedDataFloorList and have to change together with them.
    const int upper = GetUpperFloorCount();
    const int lower = GameConfig::LowerFloorCountAroundUnit;
    for (int unit : unitFloors_)
        if (floor >= std::max({unit - lower, 0, DeadlineFloor}) && floor <= unit + upper) return true;
    return false;
}

// Shown floors below every unit's band (left behind when a unit is placed elsewhere) are
// dropped as the deadline drops them, and road records are kept from a margin below the
// lowest band, so that what the stage holds follows the units up an endless road.
void GameMainManager::ForgetFloorsBelowBands() {
    // Without any listed floor there is no lowest band to measure from, so everything is kept.
    if (needFloors_.empty()) return;
    const int lowest = *std::min_element(needFloors_.begin(), needFloors_.end());
    // Nothing is shown below the floor the last walk left, or below the lowest floor shown
    // since: the walks are needed only after a unit has been placed far from its band.
    if (shownFloorsFrom_ < lowest - 1) {
        // This is the map's live list, and erasing moves its last entry into the gap. Walking
        // backwards is what makes that work: in {50, 3, 51} with a limit of 39, 51 is kept, 3 is
        // dropped and 51 moves into its place, already checked, then 50 is kept. The size test
        // covers a drop that shortens the list by more than one.
        const std::vector<int>& shown = CurrRoadUnitDict.Floors();
        for (size_t i = shown.size(); i-- > 0;)
            if (i < shown.size() && shown[i] < lowest - 1) DropFloor(shown[i]);
        // DropFloor has already removed the obstacles of the tiles dropped above; this walk finds
        // those whose floor has no tile.
        const std::vector<int>& obstacles = CurrObstacleUnitDict.Floors();
        for (size_t i = obstacles.size(); i-- > 0;)
            if (i < obstacles.size() && obstacles[i] < lowest - 1) DropFloor(obstacles[i]);
        shownFloorsFrom_ = lowest - 1;
    }
    // If the lowest band starts at 500, records below 372 are erased. Near the start the limit is
    // negative and EraseBelow returns at once.
    CurrRoadDataDict.EraseBelow(lowest - kKeptFloorsBelowBands);
}

// If the record or a pooled tile is missing, the floor stays out of the map, so the next
// UpdateRoadWindow that lists it tries again.
void GameMainManager::ShowRoadUnit(int floor, bool isTweenDrop, bool isGoalRoad) {
    const RoadFloorData* data = FindRoadData(floor);
    ResourceManager* res = ResourceManager::Instance();
    if (!data || !res) return;
    RoadUnit* tile = res->GetPooledRoadUnit();
    if (!tile) return;
    tile->transform()->SetParent(TransRoadParent.get(), false);
    // glm::quat takes w first, so this is the identity. A pooled tile could otherwise keep the
    // rotation of its last use.
    tile->transform()->setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    // Entered before Init, so the tile can already be found by its floor while Init runs.
    CurrRoadUnitDict.Set(floor, eng::Ref<RoadUnit>(tile));
    shownFloorsFrom_ = std::min(shownFloorsFrom_, floor);
    tile->Init(*data, isTweenDrop, isGoalRoad);
}

void GameMainManager::ShowObstacleUnit(int floor, bool isTweenDrop) {
    // Most floors carry no obstacle: tell that from the road record before reaching for the pool.
    const RoadFloorData* before = FindRoadData(floor - 1);
    if (!before || !before->HasObstacle()) return;
    ResourceManager* res = ResourceManager::Instance();
    if (!res) return;
    ObstacleUnit* obstacle = res->GetPooledObstacleUnit(currStageData_ ? currStageData_->STAGE_THEME : 1);
    if (!obstacle) return;
    obstacle->transform()->SetParent(TransRoadParent.get(), false);
    obstacle->transform()->setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    CurrObstacleUnitDict.Set(floor, eng::Ref<ObstacleUnit>(obstacle));
    shownFloorsFrom_ = std::min(shownFloorsFrom_, floor);
    // Position and side both come from the floor before; the flag is true when the obstacle lies
    // on its right-hand way.
    obstacle->Init(before->GetNextObstaclePos(), before->NextRight == eRoadType::Obstacle, isTweenDrop);
}

// ---- road data -------------------------------------------------------------------------

void GameMainManager::GenerateNextRoadData(bool isGamePlaying, int genToFloor) {
    ResourceManager* res = ResourceManager::Instance();
    if (!res || !currStageData_) return;
    // Called anew for each batch, because every batch has to join the end of the one before. With
    // no road yet, or no record for the last floor, it gives the origin.
    auto nextStart = [this]() {
        const RoadFloorData* last = FindRoadData(LastRoadDataFloor);
        return LastRoadDataFloor == -1 || !last ? glm::vec3(0.f) : last->GetNextFloorPos();
    };
    auto generateBatch = [&]() {
        batch_.clear();
        // LastRoadDataFloor is not assigned anywhere in this method: the loop at the end relies on
        // this call to move it forward.
        res->GetRandRoadPatternList(batch_, LastRoadDataFloor, RemainSnowLockFloor, RemainElecFreeFloor, nextStart(),
                                    currStageData_, genToFloor);
        for (const RoadFloorData& floor : batch_) CurrRoadDataDict.Set(floor.Floor, floor);
    };
    // During play one batch per call is enough, as every jump checks the reserve again; genToFloor
    // is then only handed on. Before play, batches are added until the target floor is reached.
    if (isGamePlaying || genToFloor == -1) {
        generateBatch();
        return;
    }
    while (LastRoadDataFloor < genToFloor) generateBatch();
}

void GameMainManager::InitRoadData() {
    if (!currStageData_) return;
    const auto& s = *currStageData_;
    // In Shepherd mode the road must reach past the last sheep: start 10, distance 5 and 30 sheep
    // give 10 + 150 + 50 = 210, while 3 sheep give 75 and so 100. With a goal on 40 the target is
    // 40; with one on 300 it is 100, and the rest follows during play.
    int target = 100;
    if (currStageMode_ == eStageMode::Shepherd) {
        target = std::max(100, s.ENEMY_START_FLOOR + s.DIST_FLOOR_ENEMIES * s.ENEMY_COUNT + 50);
    } else if (IsGoalMode()) {
        target = std::min(100, s.GOAL_FLOOR);
    }
    GenerateNextRoadData(false, target);
}

// ---- result ----------------------------------------------------------------------------

void GameMainManager::OnResultGame(bool isSuccess, eRunEndCause cause) {
    // The first result counts. Later ones, such as a second racer reaching the goal, change
    // neither the outcome nor the screen.
    if (!IsGamePlaying) return;
    IsGamePlaying = false;

    outcome_.resultCount += 1;
    outcome_.isSuccess = isSuccess;
    outcome_.mode = currStageMode_;
    outcome_.stageIndex = currStageData_ ? currStageData_->STAGE_INDEX : 0;
    outcome_.playerFloor = Player ? Player->CurrFloor : 0;
    outcome_.playingTime = gamePlayingTime_;
    // A win has no cause, so callers may pass one without checking for success first.
    outcome_.cause = isSuccess ? eRunEndCause::None : cause;

    if (GameUIManager* ui = GameUIManager::Instance()) ui->OnResultGame(isSuccess);
    GameSoundManager* sound = GameSoundManager::Instance();
    // The outcome is stored and the UI told before this point, so a missing sound manager costs
    // only the sounds.
    if (!sound) return;
    sound->StopSound(SoundType::TicTok);
    sound->PlaySound(isSuccess ? SoundType::AudienceBhoos : SoundType::AudienceHahaha);
    switch (currStageMode_) {
        case eStageMode::Chaser:
            if (isSuccess) {
                sound->PlayRandYouWinSound();
            } else {
                sound->PlaySound(SoundType::VoiceTryAgain);
            }
            break;
        case eStageMode::Shepherd:
        case eStageMode::Electric:
            sound->PlaySound(isSuccess ? SoundType::VoiceExcellent : SoundType::VoiceTryAgain);
            break;
        case eStageMode::Race:
            sound->PlaySound(isSuccess ? SoundType::VoiceYouAreTheWinner : SoundType::VoiceTryAgain);
            break;
        case eStageMode::GoldBonus:
            sound->PlaySound(isSuccess ? SoundType::VoiceExcellent : SoundType::VoiceOhNo);
            break;
        default:
            break;
    }
}

int GameMainManager::GetRemainTime() const {
    // Rounded up, so 59.2 s played of 60 still shows 1, and 0 appears only when the time is used
    // up. Time beyond the limit also gives 0.
    return std::max(0, static_cast<int>(std::ceil(static_cast<float>(StageLimitTime) - gamePlayingTime_)));
}

int GameMainManager::GetPlayerRankOnRace() const {
    const int playerFloor = Player ? Player->CurrFloor : 0;
    int rank = 1;
    // Only racers strictly ahead count, so a tie goes to the player: on floor 12 against racers on
    // 15, 12 and 9 the rank is 2.
    for (const auto& ref : RacerList)
        if (const RaceUnit* racer = ref.get(); racer && racer->CurrFloor > playerFloor) ++rank;
    return rank;
}

int GameMainManager::GetArrestedSheepCount() const {
    if (currStageMode_ != eStageMode::Shepherd) return 0;
    int count = 0;
    for (const auto& ref : SheepList)
        if (const SheepUnit* sheep = ref.get(); sheep && sheep->IsArrested) ++count;
    return count;
}

// ---- pick-ups --------------------------------------------------------------------------

void GameMainManager::OnGainGold() {
    if (!IsGamePlaying) return;
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(SoundType::InGameGainCoin);
    if (GameUIManager* ui = GameUIManager::Instance()) ui->OnGainGold();
    if (GameDataManager* data = GameDataManager::Instance()) data->SetGold(GameUtility::SaturatingAdd(data->Gold(), data->GetBuffAppliedCoinPerGold()));
}

void GameMainManager::OnGainSnow() {
    if (!IsGamePlaying) return;
    PlayerUnit* player = Player.get();
    if (currStageMode_ == eStageMode::Shepherd) {
        const int playerFloor = player ? player->CurrFloor : 0;
        // Caught sheep follow behind the player and are never frozen, also while they wait hidden.
        for (size_t i = 0; i < SheepList.size(); ++i)
            if (SheepUnit* sheep = SheepList[i].get(); sheep && !sheep->IsArrested && sheep->CurrFloor >= playerFloor)
                sheep->OnFreezeSheep();
        if (GameUIManager* ui = GameUIManager::Instance()) ui->SetSheepIcon(true);
        if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(SoundType::FreezeIn);
    } else if (currStageMode_ == eStageMode::Chaser) {
        if (EnemyUnit* enemy = Enemy.get()) {
            enemy->OnFreezeEnemy();
            if (GameUIManager* ui = GameUIManager::Instance()) ui->SetChaserEnemyIcon(true);
        }
    }
}

void GameMainManager::OnArrestedSheep() {
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlayRandSheepCatchSound();
    // Counted anew from the IsArrested flags, so a sheep has to set its flag before it reports
    // here. With 5 sheep in the record and 3 caught, the UI is told 2.
    const int count = GetArrestedSheepCount();
    const int total = currStageData_ ? currStageData_->ENEMY_COUNT : 0;
    if (GameUIManager* ui = GameUIManager::Instance()) ui->OnArrestedSheep(total - count);
    if (count >= total) OnResultGame(true);
}

// ---- thunder ---------------------------------------------------------------------------

void GameMainManager::TweenFxElectricValues() {
    const float interval = currStageData_ ? currStageData_->ELEC_INTERVAL_TIME : 0.f;
    remainThunderTime_ = interval;
    fxElecLoopValue_ = GameConfig::FxElectricSurfaceValueStart;
    // One turn of the thunder cycle: the value runs from start to end over the interval, then the
    // strike starts the next turn. The lambdas hold a bare this pointer, so SetLink ties the tween
    // to the life of this object.
    world()
        .tweens()
        .ToFloat([this] { return fxElecLoopValue_; }, [this](float v) { fxElecLoopValue_ = v; },
                 GameConfig::FxElectricSurfaceValueEnd, interval)
        .SetEase(eng::Ease::InOutCubic)
        .SetId(kTweenFxElecAroundValue)
        .SetLink(eng::Ref<eng::Object>(this))
        .OnComplete([this] { OnThunderStrike(); });
}

void GameMainManager::OnThunderStrike() {
    // Started before anything else, so that the early returns below cannot break the cycle; it
    // keeps running outside a run too.
    TweenFxElectricValues();
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(SoundType::ElectricOnce);
    const std::vector<int>& shown = CurrRoadUnitDict.Floors();
    for (size_t i = 0; i < shown.size(); ++i)
        if (RoadUnit* tile = FindRoadUnit(shown[i])) tile->OnThunder();
    PlayerUnit* player = Player.get();
    // Tiles show the strike at any time, but the player can be hit only during a run.
    if (!IsGamePlaying || !player) return;
    // The record of the player's CurrFloor at this moment decides the hit, not whether a tile is
    // shown there.
    const RoadFloorData* floor = FindRoadData(player->CurrFloor);
    if (!floor || !floor->IsElecRoad) return;
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlayRandOuchSound();
    player->ExplodePlayer(true);
    OnResultGame(false, eRunEndCause::Struck);
}
