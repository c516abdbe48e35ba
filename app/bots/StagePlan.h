#pragma once
// How a skilled player reads a stage from frame to frame: whether a tap now takes the player
// where it should go, and whether the situation demands the fast pace.
//
// - Chaser and GoldBonus: climb; hurry when the floor under the player is about to drop.
//   Chaser: stop on the enemy's floor rather than run past it, unless the floor is dropping.
// - Shepherd: climb; hurry when the farthest free sheep cannot be caught in time at the calm pace.
// - Race: hurry while a racer is ahead or close behind.
// - Electric: wait on a safe floor for each strike, then run to the next safe floor; when one
//   safe floor per strike would miss the time limit, run on to as many more as it takes to
//   be back on time (as far as the strike allows); never stay on an electrified floor when
//   the strike comes.
#include "app/bots/GameView.h"

struct Intent {
    bool go = false;     // a tap now moves the player the way it should go
    bool hurry = false;  // the fast pace is needed
};

class StagePlan {
public:
    static constexpr double kCalmRate = 5.0;  // taps per second
    static constexpr double kFastRate = 8.0;
    // Seconds a run between safe floors must leave before the strike.
    static constexpr double kStrikeMargin = 0.25;
    // Seconds before the player's floor drops when the fast pace starts.
    static constexpr double kDropSlack = 1.2;

    // Call once per frame, before the frame runs.
    Intent Next(const GameView& view);
    // Electric: the safe floor being run to; -1 while waiting for a strike.
    int electricTarget() const { return target_; }

private:
    Intent Electric(const GameView& view, bool struck);
    int NextSafeFloor(const GameView& view, int after) const;
    int ChooseSafeFloor(const GameView& view, bool& extended) const;
    // Whether one safe floor per strike from `from` would miss the time limit.
    bool BehindOnTime(const GameView& view, int from, double timeLeft) const;
    static double TimeLeft(const GameView& view);
    static double DropSlack(const GameView& view);

    float lastThunder_ = -1.f;
    int target_ = -1;
    bool extended_ = false;
};
