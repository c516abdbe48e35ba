/*
 * Maps the game's enum values to fixed English names for printing. The results are string
 * literals, so callers may keep the pointers and must not free them. The switches have no default,
 * which lets a compiler warn about an enumerator without a name.
 */
#include "app/commands/GameNames.h"

const char* StageModeName(eStageMode mode) {
    switch (mode) {
        case eStageMode::None: return "None";
        case eStageMode::Chaser: return "Chaser";
        case eStageMode::Shepherd: return "Shepherd";
        case eStageMode::Race: return "Race";
        case eStageMode::Electric: return "Electric";
        case eStageMode::GoldBonus: return "GoldBonus";
    }
    // Reached only by a value that matches no enumerator above, such as one cast from a number.
    return "Unknown";
}

const char* ItemTypeName(eItemType item) {
    switch (item) {
        case eItemType::None: return "None";
        case eItemType::Coin: return "Coin";
        case eItemType::Snow: return "Snow";
    }
    return "Unknown";
}

const char* RoadTypeName(eRoadType road) {
    switch (road) {
        case eRoadType::None: return "None";
        case eRoadType::Road: return "Road";
        case eRoadType::Obstacle: return "Obstacle";
    }
    return "Unknown";
}
