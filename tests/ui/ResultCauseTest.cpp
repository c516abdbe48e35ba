// The result tells why a run failed, whole stages played to each kind of end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stage/PlayerUnit.h"
#include "tests/support/StageFixture.h"
#include "ui/GameUIManager.h"

namespace {

// Climbs until the player stands on a live floor of an Electric stage, then waits there.
void ClimbOntoALiveFloor(StageFixture& f) {
    // Each round is one tap and 0.3 s, and the bound keeps the climb finite. A floor without data
    // counts as not live. If the run ends on the way, the caller's checks judge how it ended.
    for (int i = 0; i < 200; ++i) {
        const RoadFloorData* under = f.main().FindRoadData(f.player()->CurrFloor);
        if (under && under->IsElecRoad) return;
        f.TapRoad();
        f.RunFor(0.3f);
        if (f.Ended()) return;
    }
}

TEST(ResultCause, EachKindOfEndIsSaidWithTheFloorReachedAndTheBest) {
    // The play step runs after the first jump; an empty one just lets the stage run out.
    const struct {
        const char* name;
        int stage;
        std::function<void(StageFixture&)> play;
        eRunEndCause cause;
        const char* line;
    } cases[] = {
        {"a step to the empty side", 1, [](StageFixture& f) { f.TapWrong(); }, eRunEndCause::WrongSide, "Wrong side!"},
        {"standing still as the floors drop", 1, [](StageFixture&) {}, eRunEndCause::FloorsFell, "The floors fell away!"},
        {"the sheep left free", 4, [](StageFixture&) {}, eRunEndCause::TimeUp, "Time up!"},
        {"the racers left to run", 9, [](StageFixture&) {}, eRunEndCause::RacerFirst, "A racer got there first!"},
        {"waiting on a live floor", 15, ClimbOntoALiveFloor, eRunEndCause::Struck, "Struck by thunder!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, with one seed, so no best floor carries over from the case
        // before.
        StageFixture f({.stage = c.stage, .seed = 3});
        f.PressStart();
        f.TapRoad();  // the first jump starts the clock
        c.play(f);
        ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, 200.f));
        // Gives the screens two frames to take in the result before their text is read.
        f.Step(2);
        ASSERT_FALSE(f.Outcome().isSuccess);
        EXPECT_EQ(f.Outcome().cause, c.cause);
        const GameUIManager* ui = f.scene().ui.get();
        EXPECT_EQ(ui->TxtResult->text, "STAGE\nFAIL") << "the headline stays as it was";
        // This is the first run of a fresh store, so the floor reached is also the best.
        const std::string floor = std::to_string(f.Outcome().playerFloor);
        EXPECT_EQ(ui->TxtResultReason->text,
                  std::string(c.line) + "\nFloor " + floor + "   Best " + floor);
    }
}

TEST(ResultCause, TheBestIsTheHighestFloorOfAnyRunAndIsKept) {
    StageFixture f({.stage = 1, .seed = 3});
    f.PressStart();
    for (int i = 0; i < 6; ++i) f.TapRoad(), f.RunFor(0.2f);
    f.TapWrong();
    ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, 10.f));
    const int high = f.Outcome().playerFloor;
    // Makes sure the first run climbed far enough for the second to fall short of it.
    ASSERT_GE(high, 6);
    f.ReturnToLobby();
    f.PressStart();
    // The wrong side is the very first tap here, so this run ends low.
    f.TapWrong();
    ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, 10.f));
    f.Step(2);
    const int low = f.Outcome().playerFloor;
    // Only with different floors does the text below tell the best from the current one.
    ASSERT_LT(low, high);
    EXPECT_EQ(f.scene().ui->TxtResultReason->text,
              "Wrong side!\nFloor " + std::to_string(low) + "   Best " + std::to_string(high));
    EXPECT_EQ(f.world().prefs().GetInt("s22bestscore", 0), high);
}

}  // namespace
