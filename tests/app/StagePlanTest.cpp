/*
 * Feeds hand-made game views to a stage planner and checks whether it asks for a step and whether
 * for the fast pace. The road is a fixed set of floors that the view reaches through a raw
 * pointer. The planner remembers what it saw on earlier calls, so each electric test sends one
 * planner a sequence of views and alters a few fields between them. A strike is never signalled
 * directly: the planner has to infer it from the countdown jumping back up.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/bots/StagePlan.h"

namespace {

// A road whose electrified floors are listed; every floor continues to the right.
class Road : public FloorSource {
public:
    // Floors 0 to last are filled in first, inclusive, and the electrified ones are then marked. A
    // listed floor above last would be inserted by operator[] with its other fields left at their
    // defaults, so keep the list within range.
    Road(int last, std::initializer_list<int> elec) {
        for (int f = 0; f <= last; ++f) {
            RoadFloorData d;
            d.Floor = f;
            d.NextRight = eRoadType::Road;
            floors_[f] = d;
        }
        for (int f : elec) floors_[f].IsElecRoad = true;
    }
    // The pointer refers to an element stored in the map, so it stays valid as long as the Road
    // does. Null means the road has no such floor.
    const RoadFloorData* FloorAt(int floor) const override {
        auto it = floors_.find(floor);
        return it == floors_.end() ? nullptr : &it->second;
    }

private:
    std::map<int, RoadFloorData> floors_;
};

// The view keeps the address of the road, so the road must outlive it. A temporary would bind to
// this parameter and leave the pointer dangling.
GameView ElectricView(const Road& road) {
    GameView v;
    v.rules.mode = eStageMode::Electric;
    v.rules.goalFloor = 20;
    v.rules.elecInterval = 3.f;
    v.rules.elecDistMin = 1;
    v.rules.elecDistMax = 3;
    v.road = &road;
    v.running = true;
    v.clockStarted = true;
    v.limitTime = 200;
    v.remainThunder = 1.f;
    return v;
}

TEST(StagePlan, ElectricWaitsForTheStrikeThenRunsToTheNextSafeFloor) {
    const Road road(30, {1, 2, 3, 5, 6});
    GameView v = ElectricView(road);
    StagePlan plan;
    EXPECT_FALSE(plan.Next(v).go);  // first look: no strike seen yet
    v.remainThunder = 0.5f;
    EXPECT_FALSE(plan.Next(v).go) << "the strike has not come";
    v.remainThunder = 3.f;  // struck: the countdown starts again
    const Intent run = plan.Next(v);
    EXPECT_TRUE(run.go);
    EXPECT_FALSE(run.hurry) << "four floors at five a second fit in three seconds";
    EXPECT_EQ(plan.electricTarget(), 4);
    // The target of 4 is kept while running: floors 1, 2 and 3 are passed with 2.8, 2.6 and 2.4 s
    // left, and each must still ask for a step.
    for (v.playerFloor = 1; v.playerFloor < 4; ++v.playerFloor) {
        v.remainThunder -= 0.2f;
        EXPECT_TRUE(plan.Next(v).go) << v.playerFloor;
    }
    v.remainThunder -= 0.2f;
    EXPECT_FALSE(plan.Next(v).go) << "arrived on the safe floor: wait for the next strike";
}

TEST(StagePlan, ElectricHurriesWhenTheStrikeIsNearAndStaysOnASafeFloorWhenItIsTooNear) {
    const Road road(30, {1, 2, 3, 5, 6});
    GameView v = ElectricView(road);
    StagePlan plan;
    // This call only gives the planner a countdown of 1 s to compare with. The rise to 3 s on the
    // next call is then read as a strike.
    plan.Next(v);
    v.remainThunder = 3.f;
    ASSERT_TRUE(plan.Next(v).go);
    // Late on an electrified floor: run, fast.
    v.playerFloor = 2;
    v.remainThunder = 0.5f;
    const Intent late = plan.Next(v);
    EXPECT_TRUE(late.go);
    EXPECT_TRUE(late.hurry);

    // Starting a run from a safe floor with too little time left: stay.
    StagePlan other;
    GameView w = ElectricView(road);
    w.playerFloor = 4;
    // Safe floor 4 is followed by electrified 5 and 6, so the next run has to cover three floors.
    other.Next(w);
    w.remainThunder = 3.f;
    ASSERT_TRUE(other.Next(w).go);  // to floor 7
    w.remainThunder = 0.3f;
    EXPECT_FALSE(other.Next(w).go) << "three floors cannot be crossed in 0.3 s";
}

// Each even floor is safe here, so the planner can choose between the nearest one and a farther
// one. The distance limits of 1 and 3 from ElectricView do not change between the two halves; the
// time limit does.
TEST(StagePlan, ElectricRunsPastSeveralSafeFloorsOnlyWhenBehindTheClock) {
    const Road road(30, {1, 3, 5, 7, 9});
    GameView v = ElectricView(road);
    v.limitTime = 200;
    StagePlan relaxed;
    relaxed.Next(v);
    v.remainThunder = 3.f;
    relaxed.Next(v);
    EXPECT_EQ(relaxed.electricTarget(), 2);

    GameView late = ElectricView(road);
    // Twenty floors at three a strike take seven strikes, and seven intervals of 3 s make 21 s,
    // one more than the limit.
    late.limitTime = 20;  // 20 floors at 3 floors a strike need 21 s
    StagePlan hurried;
    hurried.Next(late);
    late.remainThunder = 3.f;
    const Intent i = hurried.Next(late);
    EXPECT_TRUE(i.hurry);
    EXPECT_GT(hurried.electricTarget(), 2);
    EXPECT_LE(hurried.electricTarget() / StagePlan::kFastRate + StagePlan::kStrikeMargin, 3.0)
        << "the farther floor is still reached before the strike";
}

// One view is reused for four modes, so a field keeps its value from the previous block unless it
// is set again. Each mode gets a new planner, which leaves no memory from the mode before.
TEST(StagePlan, DeadlinesRacersAndFleeingSheepDemandTheFastPace) {
    const Road road(100, {});
    GameView v;
    v.road = &road;
    v.running = true;
    v.clockStarted = true;
    v.playerFloor = 10;

    v.rules.mode = eStageMode::GoldBonus;
    v.rules.dropStartDelay = 3.f;
    v.rules.dropInterval = 0.5f;
    // The drop time is the start delay plus one interval per floor: 3 + 10 x 0.5 = 8 s. That
    // leaves 4 s here and half a second at 7.5.
    v.playingTime = 4.f;  // floor 10 drops at 8 s
    StagePlan a;
    EXPECT_EQ(a.Next(v).hurry, false);
    v.playingTime = 7.5f;
    EXPECT_EQ(a.Next(v).hurry, true);

    // The drop rules are kept from the block above, so floor 10 still falls at 8 s. The last check
    // of this block depends on it.
    v.rules.mode = eStageMode::Chaser;
    v.playingTime = 4.f;
    v.enemyFloor = 15;
    StagePlan b;
    EXPECT_TRUE(b.Next(v).go);
    v.enemyFloor = 10;
    EXPECT_FALSE(b.Next(v).go) << "on the enemy's floor: wait for the catch";
    v.playingTime = 7.5f;
    EXPECT_TRUE(b.Next(v).go) << "unless the floor is about to drop";

    // Clearing the rules removes the drop timings, which would otherwise demand speed at 7.5 s and
    // hide the effect of the racers.
    v.rules = {};
    v.rules.mode = eStageMode::Race;
    v.racerFloors = {3, 5};
    StagePlan c;
    EXPECT_FALSE(c.Next(v).hurry) << "racers far behind";
    v.racerFloors = {3, 9};
    EXPECT_TRUE(c.Next(v).hurry) << "a racer close behind";
    v.racerFloors = {14};
    EXPECT_TRUE(c.Next(v).hurry) << "a racer ahead";

    v.rules = {};
    v.rules.mode = eStageMode::Shepherd;
    v.rules.enemyJumpIntervalMin = 0.5f;  // sheep flee at 2 floors a second
    v.limitTime = 60;
    v.playingTime = 10.f;
    // The farthest sheep decides. From floor 10 to 40 is 30 floors, and running at 5 a second
    // against 2 closes 3 a second, hence 10 s.
    v.freeSheepFloors = {20, 40};
    StagePlan d;
    EXPECT_FALSE(d.Next(v).hurry) << "30 floors closed at 3 a second in 10 s of 50";
    v.playingTime = 45.f;
    EXPECT_TRUE(d.Next(v).hurry) << "10 s needed of 15 left";

    v.playerLocked = true;
    EXPECT_FALSE(d.Next(v).go) << "no taps while knocked back or falling";
}

}  // namespace
