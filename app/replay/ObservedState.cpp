/*
 * Feeds one view of a stage and the gold into a hash, field by field; StateHash does so for a
 * game's present state.
 */
#include "app/replay/ObservedState.h"

#include "app/commands/HeadlessGame.h"

void AddObservedState(StateHasher& h, const GameView& v, int gold) {
    h.Add(v.running);
    h.Add(v.clockStarted);
    h.Add(v.ended);
    h.Add(v.playerLocked);
    h.Add(v.playerFloor);
    h.Add(v.playingTime);
    h.Add(v.limitTime);
    h.Add(v.remainThunder);
    h.Add(v.deadlineFloor);
    h.Add(v.enemyFloor);
    // The size goes in first, so floors {3},{4} and {3,4},{} hash different sequences.
    h.Add(static_cast<int>(v.racerFloors.size()));
    for (int f : v.racerFloors) h.Add(f);
    h.Add(static_cast<int>(v.freeSheepFloors.size()));
    for (int f : v.freeSheepFloors) h.Add(f);
    h.Add(v.sheepCaught);
    h.Add(gold);
}

uint64_t HeadlessGame::StateHash() {
    StateHasher h;
    AddObservedState(h, View(), Gold());
    return h.value();
}
