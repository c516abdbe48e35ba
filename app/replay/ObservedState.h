#pragma once
// The checkpoint hash of what the player can see of a stage: the clocks, the floors of every
// unit, the deadline, the caught sheep and the gold.
#include <cstdint>

#include "app/bots/GameView.h"
#include "app/replay/StateHasher.h"

void AddObservedState(StateHasher& hash, const GameView& view, int gold);
