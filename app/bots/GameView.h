#pragma once
// What a player can see of a running stage, refreshed once per frame: the stage's rules, the
// floor under the player and the road ahead, the clocks on screen and where the other units
// stand. Bots decide from this alone; the headless game fills it in before each frame.
#include <vector>

#include "data/GameEnums.h"
#include "stage/RoadFloorData.h"

// The stage record's values that shape how a stage is played; fixed for a run.
struct StageRules {
    int stage = 0;
    eStageMode mode = eStageMode::None;
    int theme = 0;
    int goalFloor = 0;           // Race, Electric, GoldBonus
    float dropStartDelay = 0.f;  // Chaser, GoldBonus: floor k drops at delay + k x interval
    float dropInterval = 0.f;
    float elecInterval = 0.f;  // Electric: seconds between strikes
    int elecDistMin = 0;       // Electric: shortest and longest run of electrified floors
    int elecDistMax = 0;
    float enemyJumpIntervalMin = 0.f;  // the pace of the chaser, the sheep and the racers
    float enemyJumpIntervalMax = 0.f;
    int enemyCount = 0;
};

// Generated floors by number; none for a floor that has not been generated.
class FloorSource {
public:
    virtual ~FloorSource() = default;
    virtual const RoadFloorData* FloorAt(int floor) const = 0;
};

struct GameView {
    StageRules rules;
    const FloorSource* road = nullptr;
    int screenWidth = 1080;
    int screenHeight = 1920;

    bool running = false;       // readied and not yet ended
    bool clockStarted = false;  // the first jump has been made
    bool ended = false;         // the result has been reached
    bool playerLocked = false;  // taps are refused (knock-back, fall, crash)
    int playerFloor = 0;
    float playingTime = 0.f;    // the stage clock
    int limitTime = 0;          // Shepherd and Electric: the time limit after buffs
    float remainThunder = 0.f;  // Electric: seconds to the next strike
    int deadlineFloor = 0;      // Chaser and GoldBonus: the lowest floor not dropped yet
    int enemyFloor = -1;        // Chaser: the enemy's floor; -1 without an enemy
    std::vector<int> racerFloors;
    std::vector<int> freeSheepFloors;
    int sheepCaught = 0;

    const RoadFloorData* Floor(int floor) const { return road ? road->FloorAt(floor) : nullptr; }
    const RoadFloorData* Under() const { return Floor(playerFloor); }
};
