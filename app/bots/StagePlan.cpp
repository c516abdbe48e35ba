/*
 * Decides each frame whether the player should jump and whether to hurry, by the rules of the
 * stage's mode. Next turns away frames in which no jump is possible, then applies the mode's rule.
 * Electric also keeps a target floor between frames, so a run to safety goes on until it arrives
 * or is called off. Strikes are found by comparing the countdown with the previous call's, so Next
 * has to run every frame, even while the player waits.
 */
#include "app/bots/StagePlan.h"

#include <algorithm>
#include <cmath>

Intent StagePlan::Next(const GameView& v) {
    // A strike resets the countdown to the full interval.
    const bool struck = lastThunder_ >= 0.f && v.remainThunder > lastThunder_ + 1e-3f;
    lastThunder_ = v.remainThunder;
    if (!v.running || v.ended || v.playerLocked || !v.Under()) return {};

    const int f = v.playerFloor;
    switch (v.rules.mode) {
        case eStageMode::Electric:
            return Electric(v, struck);
        case eStageMode::Chaser: {
            const bool dropping = DropSlack(v) < kDropSlack;
            // Level with the enemy or past it, wait, unless the floor underfoot is about to drop.
            if (v.enemyFloor >= 0 && f >= v.enemyFloor && !dropping) return {};
            return {true, dropping};
        }
        case eStageMode::GoldBonus:
            return {true, DropSlack(v) < kDropSlack};
        case eStageMode::Shepherd: {
            if (v.freeSheepFloors.empty()) return {true, false};
            const int farthest = *std::max_element(v.freeSheepFloors.begin(), v.freeSheepFloors.end());
            const double sheepRate = v.rules.enemyJumpIntervalMin > 0.f ? 1.0 / v.rules.enemyJumpIntervalMin : 0.0;
            // Judged against the sheep's fastest pace. At a calm rate of 5 and a shortest interval
            // of 0.5 s the gap closes by 3 floors a second, so 30 floors take 10 s, which is late
            // once under 20 s remain.
            const double closing = kCalmRate - sheepRate;
            const double gap = std::max(0, farthest - f);
            const bool late = closing <= 0.0 || gap / closing > 0.5 * TimeLeft(v);
            return {true, late};
        }
        case eStageMode::Race: {
            const bool pressed = std::any_of(v.racerFloors.begin(), v.racerFloors.end(),
                                             [f](int r) { return r >= f - 2; });
            return {true, pressed};
        }
        default:
            return {true, false};
    }
}

Intent StagePlan::Electric(const GameView& v, bool struck) {
    const int f = v.playerFloor;
    const bool onSafe = !v.Under()->IsElecRoad;
    if (target_ > f) {
        const double left = target_ - f;
        if (onSafe && left / kFastRate + kStrikeMargin > v.remainThunder) {
            // Too late to make it before the strike: wait here, where it is safe.
            target_ = -1;
            return {};
        }
        return {true, extended_ || !onSafe || left / kCalmRate + kStrikeMargin > v.remainThunder};
    }
    target_ = -1;
    if (!onSafe) {
        // Stranded on an electrified floor: run for the next safe one.
        target_ = NextSafeFloor(v, f);
        extended_ = true;
        return {target_ > f, true};
    }
    // From a safe floor a new run starts only on the frame of a strike, with the full interval
    // ahead.
    if (!struck) return {};
    bool extended = false;
    target_ = ChooseSafeFloor(v, extended);
    extended_ = extended;
    if (target_ <= f) {
        target_ = -1;
        return {};
    }
    return {true, extended_};
}

int StagePlan::NextSafeFloor(const GameView& v, int after) const {
    for (int g = after + 1;; ++g) {
        const RoadFloorData* d = v.Floor(g);
        if (!d) return -1;
        if (!d->IsElecRoad) return g;
    }
}

int StagePlan::ChooseSafeFloor(const GameView& v, bool& extended) const {
    const int f = v.playerFloor;
    int target = NextSafeFloor(v, f);
    // Past this strike, the rest of the road gets one interval less.
    const double timeAfter = TimeLeft(v) - v.rules.elecInterval;
    // While behind on time, aim one safe floor further, but not past the goal nor beyond what the
    // fast rate reaches before the next strike.
    while (target >= 0 && BehindOnTime(v, target, timeAfter)) {
        const int next = NextSafeFloor(v, target);
        if (next < 0 || (v.rules.goalFloor > 0 && next > v.rules.goalFloor)) break;
        if ((next - f) / kFastRate + kStrikeMargin >= v.remainThunder) break;
        target = next;
        extended = true;
    }
    return target;
}

bool StagePlan::BehindOnTime(const GameView& v, int from, double timeLeft) const {
    const int floorsLeft = v.rules.goalFloor - from;
    if (floorsLeft <= 0 || v.rules.elecInterval <= 0.f) return false;
    // One run of electrified floors and its safe floor per strike, on average.
    const double perStrike = (v.rules.elecDistMin + v.rules.elecDistMax) / 2.0 + 1.0;
    // Runs of 3 to 5 floors give 5 floors a strike, so 42 floors take 9 strikes; at 4 s each that
    // is 36 s, behind when under 45 s remain.
    const double strikes = std::ceil(floorsLeft / perStrike);
    return strikes * v.rules.elecInterval > 0.8 * timeLeft;
}

double StagePlan::TimeLeft(const GameView& v) {
    if (v.limitTime <= 0) return 1e9;
    return v.clockStarted ? v.limitTime - v.playingTime : v.limitTime;
}

double StagePlan::DropSlack(const GameView& v) {
    if (!v.clockStarted) return 1e9;
    // Seconds until the player's own floor drops: delay 3, interval 0.5 and floor 10 give 8, so at
    // 6 s the slack is 2.
    return v.rules.dropStartDelay + v.rules.dropInterval * v.playerFloor - v.playingTime;
}
