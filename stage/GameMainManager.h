#pragma once
// Runs one stage from lobby to result: builds it on lobby entry, readies, starts and clocks
// the run, resolves every jump of every unit, watches the time limit or the floor deadline,
// drives the thunder cycle, counts coins, snow and caught sheep, and ends the run once.
#include <map>
#include <memory>
#include <vector>

#include "data/GameEnums.h"
#include "library/MonoSingletonDontDestory.h"
#include "platform/Presentation.h"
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
    GameCameraManager* CamMng() const { return camMng_.get(); }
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

    std::map<int, RoadFloorData> CurrRoadDataDict;
    std::map<int, eng::Ref<RoadUnit>> CurrRoadUnitDict;
    std::map<int, eng::Ref<ObstacleUnit>> CurrObstacleUnitDict;

    void OnLobbyEnter();
    void OnReadyGame();
    void OnStartGame();
    void OnJumpUnit(int destFloor, bool isTweenDrop, bool isPlayer = false, bool isSuccess = false);
    void OnResultGame(bool isSuccess);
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
    void InitRoadData();
    void GenerateNextRoadData(bool isGamePlaying, int genToFloor = -1);
    void SetNeedDataFloorList(std::vector<int>& needFloors) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    eng::Ref<GameCameraManager> camMng_;
    const Vexor53::TableStage* currStageData_ = nullptr;
    eStageMode currStageMode_ = eStageMode::None;
    float fxElecLoopValue_ = 10.f;
    float remainThunderTime_ = 0.f;
    float gamePlayingTime_ = 0.f;
};
