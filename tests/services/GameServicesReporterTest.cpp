/*
 * Plays whole stages with the game services switched on, then checks what the end of a run leaves
 * in the local store, the reminder queue and the toast. A run goes from the fixture's taps to an
 * outcome, and a few more frames let the reporter turn that outcome into unlocks, a score and
 * messages. The rule parser and the matching of a run against a rule are also tested directly,
 * without a stage. The store and the notification queue are reached through singletons, so a test
 * must have its fixture alive before it reads them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Presentation.h"
#include "platform/gameservices/LocalGameServices.h"
#include "services/GameServicesReporter.h"
#include "services/NotificationManager.h"
#include "tests/support/StageFixture.h"
#include "ui/GameUIManager.h"

namespace {

// Reads the store afresh at each call and leaves out achievements with partial progress. Returning
// a set makes the comparison exact, so an unexpected unlock fails a test just as a missing one
// does, while order does not matter.
std::set<std::string> Unlocked() {
    std::set<std::string> out;
    for (const auto& a : eng::LocalGameServices::Instance()->store().Achievements())
        if (a.completed) out.insert(a.id);
    return out;
}

// Services have to be asked for through the scene options. The fixed default seed keeps the stage
// the same from one run to the next.
StageFixture::Options WithServices(int stage, uint64_t seed = 3) {
    StageFixture::Options o;
    o.stage = stage;
    o.seed = seed;
    o.scene.services = true;
    return o;
}

// Plays the stage perfectly to its result and lets the reporter see it.
void PlayThrough(StageFixture& f) {
    f.PressStart();
    f.TapRoad();
    // A failed ASSERT leaves this helper but not the test that called it, so tests also assert the
    // outcome after the call.
    ASSERT_TRUE(f.PlayPerfect(180.f));
    f.Step(2);
}

}  // namespace

// Stage thresholds add up: stage 20 earns both stage_10 and stage_20, while stage 9 earns neither.
TEST(GameServicesReporterTest, AWholeStageUnlocksTheAchievementsItEarnsAndPostsTheFloorOnItsModesBoard) {
    const struct {
        int stage;
        std::set<std::string> unlocked;
        const char* board;
    } cases[] = {
        {1, {"first_clear", "clear_chaser"}, "best_floor_chaser"},
        {4, {"first_clear", "clear_shepherd", "flawless_shepherd"}, "best_floor_shepherd"},
        {6, {"first_clear", "full_goldbonus"}, "best_floor_goldbonus"},
        {9, {"first_clear", "clear_race"}, "best_floor_race"},
        {10, {"first_clear", "clear_chaser", "stage_10"}, "best_floor_chaser"},
        {20, {"first_clear", "clear_electric", "stage_10", "stage_20"}, "best_floor_electric"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        // Each row gets its own fixture and must start from an empty store. Stages 1 and 10 both
        // post to best_floor_chaser, and each still expects exactly one score there.
        StageFixture f(WithServices(c.stage));
        PlayThrough(f);
        ASSERT_TRUE(f.Outcome().isSuccess);
        EXPECT_EQ(Unlocked(), c.unlocked);
        const auto scores = eng::LocalGameServices::Instance()->store().Scores(c.board);
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0].value, f.Outcome().playerFloor);
        EXPECT_EQ(scores[0].userID, "player");
    }
}

TEST(GameServicesReporterTest, ALostRunUnlocksNothingButStillPostsItsFloorAndQueuesAReminder) {
    StageFixture f(WithServices(1));
    f.PressStart();
    // Four right taps come first, so the run is under way when the wrong one ends it. RunUntil
    // gives up after 5 seconds, which turns a run that never ends into a failure instead of a
    // hang.
    for (int i = 0; i < 4; ++i) f.TapRoad();
    f.TapWrong();
    ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, 5.f));
    f.Step(2);
    EXPECT_FALSE(f.Outcome().isSuccess);
    EXPECT_TRUE(Unlocked().empty());
    const auto scores = eng::LocalGameServices::Instance()->store().Scores("best_floor_chaser");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, f.Outcome().playerFloor);
    // Held by reference, so the checks after the second run see the queue as it is then, without
    // fetching it again.
    const auto& queue = VexorLab::NotificationManager::Instance()->NotificatinoInforList;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].Text, "Stage 1 is waiting for you. One more climb?");

    // The next run's end replaces the reminder rather than adding another.
    f.ReturnToLobby();
    // The loss left the reminder on stage 1. This clear moves it on to stage 2, and the board now
    // holds two scores, one from each run.
    PlayThrough(f);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].Text, "Stage 2 is waiting for you. One more climb?");
    EXPECT_EQ(eng::LocalGameServices::Instance()->store().Scores("best_floor_chaser").size(), 2u);
}

TEST(GameServicesReporterTest, RulesOfTheAssetAreCheckedAndMatchedAsWritten) {
    std::vector<GameServicesReporter::AchievementRule> rules;
    std::vector<GameServicesReporter::BoardRule> boards;
    std::vector<std::string> problems;
    // One bad field discards the whole entry but not its neighbours. Entries b to f and boards y
    // and z give the seven problems, leaving a, g and x.
    GameServicesReporter::ParseRules(R"({"achievements": [
        {"id": "a", "unlock": {"clear": true, "mode": "Shepherd", "timeLeftAtLeast": 0.5}},
        {"id": "b", "unlock": {"clear": "yes"}},
        {"id": "c", "unlock": {"mode": "Dragon"}},
        {"id": "d", "unlock": {"stageAtLeast": 0}},
        {"id": "e", "unlock": {"timeLeftAtLeast": 2}},
        {"id": "f", "unlock": 5},
        {"id": "g", "unlock": {"stageAtLeast": 10}}],
      "leaderboards": [{"id": "x", "mode": "Race"}, {"id": "y"}, {"id": "z", "mode": 3}]})",
                                     rules, boards, &problems);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].id, "a");
    EXPECT_EQ(rules[1].id, "g");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].mode, eStageMode::Race);
    EXPECT_EQ(problems.size(), 7u);

    using Run = GameServicesReporter::RunReport;
    // The first two rows pin the limit of rule a: a share of 0.5 is enough and 0.49 is not. The
    // next two each break one other condition, the clear and then the mode, with time to spare.
    const struct {
        Run run;
        bool a, g;
    } cases[] = {
        {{true, eStageMode::Shepherd, 4, 12, 0.5f}, true, false},
        {{true, eStageMode::Shepherd, 4, 12, 0.49f}, false, false},
        {{false, eStageMode::Shepherd, 4, 12, 0.9f}, false, false},
        {{true, eStageMode::Chaser, 4, 12, 0.9f}, false, false},
        {{false, eStageMode::Chaser, 10, 3, 0.f}, false, true},  // g asks no clear
        {{true, eStageMode::Race, 9, 30, 0.f}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameServicesReporter::Earns(rules[0], c.run), c.a) << c.run.stage << " " << c.run.timeLeftShare;
        EXPECT_EQ(GameServicesReporter::Earns(rules[1], c.run), c.g) << c.run.stage;
    }
}

TEST(GameServicesReporterTest, TheLobbyButtonsOpenTheScreensOnTheCanvas) {
    StageFixture f(WithServices(1));
    f.Step();
    const struct {
        const char* button;
        const char* panel;
    } cases[] = {{"AchievementsBtn", "AchievementsPanel"}, {"LeaderboardBtn", "LeaderboardPanel"}};
    for (const auto& c : cases) {
        eng::GameObject* go = f.world().Find(c.button);
        ASSERT_NE(go, nullptr) << c.button;
        // The second pass clicks while the achievements panel is still open, which is what the
        // check after the loop relies on.
        ASSERT_TRUE(go->GetComponent<eng::Button>()->Click());
        eng::GameObject* panel = eng::LocalGameServices::Instance()->panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->name(), c.panel);
        // Sharing a parent with the title UI puts the panel on the game's own canvas.
        EXPECT_EQ(panel->transform()->parent(), f.scene().ui->GoTitleUI->transform()->parent());
        EXPECT_TRUE(panel->activeInHierarchy());
    }
    EXPECT_EQ(f.world().Find("AchievementsPanel"), nullptr) << "one screen at a time";
}

TEST(GameServicesReporterTest, ANewUnlockIsToldInAToastOnceAndTheToastGoesAway) {
    StageFixture f(WithServices(1));
    GameUIManager* ui = f.scene().ui.get();
    PlayThrough(f);
    ASSERT_TRUE(f.Outcome().isSuccess);
    ASSERT_TRUE(ui->GoToast && ui->TxtToast);
    EXPECT_TRUE(ui->GoToast->activeInHierarchy());
    // Stage 1 is a Chaser stage: two unlocks, the first named.
    EXPECT_EQ(ui->TxtToast->text, "Achievement unlocked: First Steps (+1 more)");
    // The extra tenth of a second carries the clock past the toast's full time, so the check does
    // not land on the very frame it ends.
    f.RunFor(GameUIManager::kToastSeconds + 0.1f);
    // activeSelf shows that the toast itself was switched off, where activeInHierarchy would also
    // be false under a hidden parent.
    EXPECT_FALSE(ui->GoToast->activeSelf());

    // The next clear of the same mode unlocks nothing new: no toast.
    f.ReturnToLobby();
    PlayThrough(f);
    ASSERT_TRUE(f.Outcome().isSuccess);
    EXPECT_FALSE(ui->GoToast->activeSelf()) << ui->TxtToast->text;
}
