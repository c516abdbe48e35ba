#pragma once
// Runs one stage from lobby to result: builds it on lobby entry, readies, starts and clocks
// the run, resolves every jump of every unit, watches the time limit or the floor deadline,
// drives the thunder cycle, counts coins, snow and caught sheep, and ends the run once.
#include <climits>
#include <vector>

#include "data/GameEnums.h"
#include "library/MonoSingletonDontDestory.h"
#include "platform/Presentation.h"
#include "stage/FloorMap.h"
#include "stage/RoadFloorData.h"

namespace Vexor53 {
class TableStage;
}
class GameCameraManager;
class PlayerUnit;
class EnemyUnit;
class SheepUnit;
class RaceUnit;
class RoadUnit;
class ObstacleUnit;

class GameMainManager : public MonoSingletonDontDestory<GameMainManager> {
public:
    GameCameraManager* CamMng() const;
    bool IsGamePlaying = false;
    eng::Ref<PlayerUnit> Player;
    eng::Ref<EnemyUnit> Enemy;
    std::vector<eng::Ref<SheepUnit>> SheepList;
    std::vector<eng::Ref<RaceUnit>> RacerList;
    eng::Ref<eng::Transform> TransRoadParent;
    eng::Material* MatRoad = nullptr;
    eng::Material* MatRoadUpper = nullptr;

    const Vexor53::TableStage* CurrStageData() const { return currStageData_; }
    eStageMode CurrStageMode() const { return currStageMode_; }

    int LastRoadDataFloor = -1;
    int RemainSnowLockFloor = 0;
    int RemainElecFreeFloor = 0;
    int DeadlineFloor = 0;
    int StageLimitTime = 0;
    float FxElecLoopValue() const { return fxElecLoopValue_; }
    float RemainThunderTime() const { return remainThunderTime_; }
    float GamePlayingTime() const { return gamePlayingTime_; }

    // Generated floors, shown tiles and shown obstacles by floor, over a window around the
    // units: neither the cost of a lookup nor the memory held depends on how far the road
    // has grown. Records more than a margin below the lowest unit's band are forgotten.
    FloorMap<RoadFloorData> CurrRoadDataDict;
    FloorMap<eng::Ref<RoadUnit>> CurrRoadUnitDict;
    FloorMap<eng::Ref<ObstacleUnit>> CurrObstacleUnitDict;

    void OnLobbyEnter();
    void OnReadyGame();
    void OnStartGame();
    void OnJumpUnit(int destFloor, bool isTweenDrop, bool isPlayer = false, bool isSuccess = false);
    // The cause says why a run that failed ended (ignored for a clear).
    void OnResultGame(bool isSuccess, eRunEndCause cause = eRunEndCause::WrongSide);
    int GetRemainTime() const;
    int GetPlayerRankOnRace() const;
    int GetArrestedSheepCount() const;
    void OnGainGold();
    void OnGainSnow();
    void OnArrestedSheep();
    void TweenFxElectricValues();

    void InitPlayer();
    void InitEnemy();
    void InitSheeps();
    void InitRacers();
    void InitRoads();
    void ReservePools();
    void InitRoadData();
    void GenerateNextRoadData(bool isGamePlaying, int genToFloor = -1);
    void SetNeedDataFloorList(std::vector<int>& needFloors) const;

    // Floors kept shown above a unit: larger in Electric stages, so that the next safe
    // floor is always in view.
    int GetUpperFloorCount() const;
    // The floor record of a floor, or none when it has not been generated.
    const RoadFloorData* FindRoadData(int floor) const { return CurrRoadDataDict.Find(floor); }
    // The tile shown for a floor, or none.
    RoadUnit* FindRoadUnit(int floor) const;

    // How the last run ended, kept for tools and tests.
    struct Outcome {
        int resultCount = 0;  // runs ended since the object was created
        bool isSuccess = false;
        eStageMode mode = eStageMode::None;
        int stageIndex = 0;
        int playerFloor = 0;
        float playingTime = 0.f;
        eRunEndCause cause = eRunEndCause::None;  // None after a clear
    };
    const Outcome& LastOutcome() const { return outcome_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void UpdateRoadWindow(int destFloor, bool isTweenDrop);
    void ForgetFloorsBelowBands();
    bool InUnitBands(int floor) const;
    void ShowRoadUnit(int floor, bool isTweenDrop, bool isGoalRoad);
    void ShowObstacleUnit(int floor, bool isTweenDrop);
    void DropFloor(int floor);
    void OnThunderStrike();
    bool IsGoalMode() const;
    void ReportBadStageValues(const Vexor53::TableStage& s) const;

    mutable eng::Ref<GameCameraManager> camMng_;
    const Vexor53::TableStage* currStageData_ = nullptr;
    eStageMode currStageMode_ = eStageMode::None;
    float fxElecLoopValue_ = 10.f;
    float remainThunderTime_ = 0.f;
    float gamePlayingTime_ = 0.f;
    Outcome outcome_;
    std::vector<int> needFloors_;
    mutable std::vector<int> unitFloors_;  // scratch of SetNeedDataFloorList
    // No tile or obstacle is shown below this floor (a bound, not always the lowest shown).
    int shownFloorsFrom_ = INT_MAX;
    std::vector<RoadFloorData> batch_;
};
