#pragma once
// The names the headless commands print for the game's enums.
#include "data/GameEnums.h"
#include "stage/RoadFloorData.h"

const char* StageModeName(eStageMode mode);
const char* ItemTypeName(eItemType item);
const char* RoadTypeName(eRoadType road);
