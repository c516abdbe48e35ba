// Whole stages in the headless world: lobby entry, ready, start, clock and result.
#include <gtest/gtest.h>

#include "data/GameDataManager.h"
#include "data/TableStage.h"
#include "platform/Log.h"
#include "platform/tween/TweenManager.h"
#include "presentation/ResourceManager.h"
#include "ui/GameUIManager.h"
#include "presentation/GameCameraManager.h"
#include "stage/EnemyUnit.h"
#include "stage/GameConfig.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"
#include "tests/support/StageFixture.h"

namespace {

// The two win voices are alternatives, of which a won run plays one. A mode with a single win
// voice lists it twice.
struct ModeCase {
    const char* name;
    int stage;
    SoundType winVoiceA, winVoiceB, loseVoice;
};
// One shipped stage of each mode and the voices its end plays.
const ModeCase kModes[] = {
    {"Chaser", 1, SoundType::VoiceYouWin1, SoundType::VoiceYouWin2, SoundType::VoiceTryAgain},
    {"Shepherd", 4, SoundType::VoiceExcellent, SoundType::VoiceExcellent, SoundType::VoiceTryAgain},
    {"Race", 9, SoundType::VoiceYouAreTheWinner, SoundType::VoiceYouAreTheWinner, SoundType::VoiceTryAgain},
    {"Electric", 15, SoundType::VoiceExcellent, SoundType::VoiceExcellent, SoundType::VoiceTryAgain},
    {"GoldBonus", 6, SoundType::VoiceExcellent, SoundType::VoiceExcellent, SoundType::VoiceOhNo},
};

// The locks come in a fixed order: enemy, sheep, racers. Groups a mode does not have add nothing,
// so for Electric and GoldBonus the list is empty and the loops over it check nothing.
std::vector<bool> OtherUnitLocks(GameMainManager& m) {
    std::vector<bool> locks;
    if (EnemyUnit* enemy = m.Enemy.get()) locks.push_back(enemy->IsMoveLock);
    for (auto& sheep : m.SheepList) locks.push_back(sheep->IsMoveLock);
    for (auto& racer : m.RacerList) locks.push_back(racer->IsMoveLock);
    return locks;
}

// The sum serves as a cheap motion check: as long as units only climb, an unchanged sum means that
// none of them has hopped.
int OtherUnitFloors(GameMainManager& m) {
    int sum = 0;
    if (EnemyUnit* enemy = m.Enemy.get()) sum += enemy->CurrFloor;
    for (auto& sheep : m.SheepList) sum += sheep->CurrFloor;
    for (auto& racer : m.RacerList) sum += racer->CurrFloor;
    return sum;
}

}  // namespace

TEST(StageFlow, EveryModeGoesFromLobbyThroughReadyAndPlayingToOneResult) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        StageFixture f({.stage = c.stage, .seed = 17});
        GameMainManager& m = f.main();
        PlayerUnit* player = f.player();
        ASSERT_NE(player, nullptr);

        // Lobby: built, everything locked, the player faces the camera and is followed.
        EXPECT_FALSE(m.IsGamePlaying);
        EXPECT_TRUE(player->IsMoveLock);
        EXPECT_NEAR(player->transform()->localEulerAngles().y, 180.f, 1e-3f);
        EXPECT_EQ(m.CamMng()->Target.get(), player->transform());
        EXPECT_GT(f.PlayCount(SoundType::BgmLobby), 0);
        EXPECT_EQ(f.Sound(SoundType::ElectricLoop)->isPlaying(), f.mode() == eStageMode::Electric);
        for (bool locked : OtherUnitLocks(m)) {
            EXPECT_TRUE(locked);
        }

        // Ready: the tutorial shows, the player is free and faces its first step, the clock waits.
        f.PressStart();
        EXPECT_TRUE(m.IsGamePlaying);
        EXPECT_TRUE(f.TutorialShown());
        EXPECT_FALSE(player->IsMoveLock);
        EXPECT_FALSE(m.CamMng()->IsLobbyMode());
        const float faceY = m.FindRoadData(0)->GetUnitEuler().y;
        // Adding 360 before the remainder makes equal directions compare as equal when they are
        // written differently: 270 against -90 gives 720, and the remainder is 0.
        EXPECT_NEAR(std::fmod(player->transform()->eulerAngles().y - faceY + 360.f, 360.f), 0.f, 1e-3f);
        // The theme number is cast straight to a SoundType, so the values of STAGE_THEME and the
        // sound ids have to stay in step.
        EXPECT_GT(f.PlayCount(static_cast<SoundType>(f.stage().STAGE_THEME)), 0);
        EXPECT_EQ(m.StageLimitTime, GameDataManager::Instance()->GetBuffAppliedLimitTime(f.stage().LIMIT_TIME));
        const int floorsBefore = OtherUnitFloors(m);
        // Two seconds pass without a tap. Pressing start alone must not run the clock or set the
        // other units going.
        f.RunFor(2.f);
        EXPECT_EQ(m.GamePlayingTime(), 0.f);
        EXPECT_EQ(OtherUnitFloors(m), floorsBefore);
        for (bool locked : OtherUnitLocks(m)) {
            EXPECT_TRUE(locked);
        }

        // Playing: the first jump hides the tutorial, releases the others and starts the clock.
        const int goVoices = f.PlayCount(SoundType::VoiceGo1) + f.PlayCount(SoundType::VoiceGo2);
        f.TapRoad();
        EXPECT_FALSE(f.TutorialShown());
        EXPECT_EQ(f.PlayCount(SoundType::VoiceGo1) + f.PlayCount(SoundType::VoiceGo2), goVoices + 1);
        for (bool locked : OtherUnitLocks(m)) {
            EXPECT_FALSE(locked);
        }
        f.RunFor(0.5f);
        // The clock advances in whole steps, so the comparison allows one and a half of them.
        EXPECT_NEAR(m.GamePlayingTime(), 0.5f, 1.5f * f.dt());

        // Result: once, handed to the screens, with the crowd and the mode's voice.
        ASSERT_TRUE(f.PlayPerfect(150.f));
        EXPECT_TRUE(f.Outcome().isSuccess);
        EXPECT_FALSE(m.IsGamePlaying);
        EXPECT_EQ(f.ScreenResults(), 1);
        EXPECT_TRUE(GameUIManager::Instance()->LastResult().lastSuccess);
        EXPECT_EQ(f.PlayCount(SoundType::AudienceBhoos), 1);
        // Where both entries name the same voice it is counted once. Otherwise one play of
        // VoiceExcellent would add up to 2 and fail.
        EXPECT_EQ(f.PlayCount(c.winVoiceA) + (c.winVoiceA == c.winVoiceB ? 0 : f.PlayCount(c.winVoiceB)), 1);
        // Later reports of the same run are ignored.
        m.OnResultGame(false);
        f.RunFor(2.f);
        EXPECT_EQ(f.ScreenResults(), 1);
        EXPECT_EQ(f.Outcome().resultCount, 1);
        EXPECT_TRUE(f.Outcome().isSuccess);
    }
}

TEST(StageFlow, PerfectTapsWinAndAWrongTapLosesEveryModeOverSeveralSeeds) {
    for (const ModeCase& c : kModes) {
        for (uint64_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            {
                // The winning and the losing run each have their own scope, so the first fixture
                // is gone before the second is built. Both work through the same Instance()
                // singletons.
                StageFixture f({.stage = c.stage, .seed = seed});
                f.PressStart();
                ASSERT_TRUE(f.PlayPerfect(150.f));
                EXPECT_TRUE(f.Outcome().isSuccess);
            }
            {
                StageFixture f({.stage = c.stage, .seed = seed});
                f.PressStart();
                f.TapRoad();
                f.TapRoad();
                f.Step(10);
                // The wrong tap comes after two good ones and a short wait, so the loss happens in
                // a run that is under way, with its clock started.
                f.TapWrong();
                f.RunFor(1.f);
                ASSERT_TRUE(f.Ended());
                EXPECT_FALSE(f.Outcome().isSuccess);
                EXPECT_EQ(f.ScreenResults(), 1);
                // The result screen counts every GoldBonus end as a clear.
                EXPECT_EQ(GameUIManager::Instance()->LastResult().lastSuccess, f.mode() == eStageMode::GoldBonus);
                EXPECT_EQ(f.PlayCount(SoundType::AudienceHahaha), 1);
                EXPECT_EQ(f.PlayCount(c.loseVoice), 1);
            }
        }
    }
}

TEST(StageFlow, EveryShippedStageIsBuiltWithItsUnitsOnTheirStartFloors) {
    for (int stage = 1; stage <= 35; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        std::vector<std::string> log;
        // Capturing starts before the fixture is built, so messages logged while building are
        // caught. It is switched off before the vector goes out of scope, since the logger was
        // given its address.
        eng::Log::Capture(&log);
        StageFixture f({.stage = stage, .seed = 5});
        eng::Log::Capture(nullptr);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
        const Vexor53::TableStage& s = f.stage();
        GameMainManager& m = f.main();
        EXPECT_EQ(s.STAGE_INDEX, stage);
        ASSERT_NE(f.player(), nullptr);
        EXPECT_EQ(f.player()->CurrFloor, 0);
        EXPECT_EQ(f.player()->transform()->localPosition(), m.FindRoadData(0)->GetUnitPos());
        EXPECT_EQ(m.Enemy.get() != nullptr, f.mode() == eStageMode::Chaser);
        if (EnemyUnit* enemy = m.Enemy.get()) {
            EXPECT_EQ(enemy->CurrFloor, s.ENEMY_START_FLOOR);
        }
        const size_t count = static_cast<size_t>(s.ENEMY_COUNT);
        EXPECT_EQ(m.SheepList.size(), f.mode() == eStageMode::Shepherd ? count : 0u);
        EXPECT_EQ(m.RacerList.size(), f.mode() == eStageMode::Race ? count : 0u);
        for (size_t i = 0; i < m.SheepList.size(); ++i) {
            // Units start at even spacing from the first one's floor: a start floor of 4 and a
            // distance of 2 would put three sheep on 4, 6 and 8.
            EXPECT_EQ(m.SheepList[i]->CurrFloor, s.ENEMY_START_FLOOR + static_cast<int>(i) * s.DIST_FLOOR_ENEMIES);
            EXPECT_FALSE(m.SheepList[i]->IsArrested);
            // An order of -1 stands for a sheep that has not been arrested.
            EXPECT_EQ(m.SheepList[i]->ArrestOrder, -1);
        }
        for (size_t i = 0; i < m.RacerList.size(); ++i)
            EXPECT_EQ(m.RacerList[i]->CurrFloor, s.ENEMY_START_FLOOR + static_cast<int>(i) * s.DIST_FLOOR_ENEMIES);
        EXPECT_EQ(m.MatRoad->color(), ResourceManager::Instance()->RoadRes.GetRoadColorByTheme(s.STAGE_THEME));
        EXPECT_EQ(ResourceManager::Instance()->FxSnowFalling->gameObject()->activeSelf(), s.STAGE_THEME == 6);
    }
}

// A second lobby entry replaces the player and enemy, returns every pooled object and builds
// the next stage from nothing.
TEST(StageFlow, TheContinueControlBuildsTheStageAgain) {
    StageFixture f({.stage = 1, .seed = 2});
    f.PressStart();
    ASSERT_TRUE(f.PlayPerfect(60.f));
    // These references turn false when their object is destroyed, which lets the test see that the
    // old units are gone. Raw pointers would dangle after the return to the lobby.
    eng::Ref<PlayerUnit> oldPlayer = f.player();
    eng::Ref<EnemyUnit> oldEnemy = f.main().Enemy.get();
    f.RunFor(1.f);
    f.ReturnToLobby();
    EXPECT_FALSE(oldPlayer);
    EXPECT_FALSE(oldEnemy);
    ASSERT_NE(f.player(), nullptr);
    EXPECT_EQ(f.player()->CurrFloor, 0);
    EXPECT_FALSE(f.main().IsGamePlaying);
    EXPECT_EQ(f.main().GamePlayingTime(), 0.f);
    EXPECT_EQ(f.main().DeadlineFloor, 0);
    f.PressStart();
    ASSERT_TRUE(f.PlayPerfect(60.f));
    // The fixture's count runs on across stages, so one result from each of the two runs makes 2.
    EXPECT_EQ(f.ScreenResults(), 2);
}

// Shepherd stage 22 has a limit of 60 s; character 3 carries the LimitTime buff, whose level
// 10 is a factor of 1.5: the run ends as lost at 90 s, with ticking from 80 s.
TEST(StageFlow, ShepherdTimeLimitWithTheBuffEndsAtNinetySecondsTickingFromEighty) {
    StageFixture f({.stage = 22,
                    .seed = 4,
                    .dt = 1.f / 64.f,
                    .character = 3,
                    .prefs = [](eng::PreferenceStore& p) { p.SetInt("s22limittimelevel_char3", 10); }});
    GameMainManager& m = f.main();
    ASSERT_EQ(f.stage().LIMIT_TIME, 60);
    f.PressStart();
    // The shown limit of 90 is the table's 60 s times the buff factor of 1.5, and it is in force
    // from the ready state on.
    EXPECT_EQ(m.StageLimitTime, 90);
    EXPECT_EQ(m.GetRemainTime(), 90);
    f.TapRoad();
    ASSERT_TRUE(f.RunUntil([&] { return m.GamePlayingTime() >= 79.9f; }, 100.f));
    EXPECT_EQ(f.PlayCount(SoundType::TicTok), 0);
    ASSERT_TRUE(f.RunUntil([&] { return f.PlayCount(SoundType::TicTok) > 0; }, 1.f));
    EXPECT_NEAR(m.GamePlayingTime(), 80.f, 1.5f * f.dt());
    ASSERT_TRUE(f.RunUntil([&] { return m.GamePlayingTime() >= 89.8f; }, 10.f));
    // The remaining time is given in whole seconds, rounded up: at 89.8 s the 0.2 s left still
    // read as 1, and 0 appears only when the limit is reached.
    EXPECT_EQ(m.GetRemainTime(), 1);
    EXPECT_FALSE(f.Ended());
    // The ticking is started once and runs on without restarting.
    EXPECT_EQ(f.PlayCount(SoundType::TicTok), 1);
    ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, 1.f));
    EXPECT_FALSE(f.Outcome().isSuccess);
    EXPECT_NEAR(f.Outcome().playingTime, 90.f, 1.5f * f.dt());
    EXPECT_EQ(m.GetRemainTime(), 0);
    EXPECT_FALSE(f.Sound(SoundType::TicTok)->isPlaying());
}

// Chaser stage 1 drops floor k at 5.0 + 0.5 k seconds; a player still on floor 1 at 5.5 s
// drops with it.
TEST(StageFlow, ChaserFloorsDropOnTheDeadlineAndTakeThePlayerWithThem) {
    // A step of 1/64 s is exact in binary, so the steps add up without rounding error and the
    // clock meets 5.0 and 5.5 s precisely.
    StageFixture f({.stage = 1, .seed = 6, .dt = 1.f / 64.f});
    GameMainManager& m = f.main();
    ASSERT_EQ(f.stage().DROP_START_DELAY, 5.f);
    ASSERT_EQ(f.stage().DROP_INTERVAL, 0.5f);
    f.PressStart();
    f.TapRoad();
    // The threshold lies one and a half steps before the deadline, at 318.5/64 s. The first clock
    // value past it is 319/64, so exactly one more step leads to 5 s.
    ASSERT_TRUE(f.RunUntil([&] { return m.GamePlayingTime() >= 5.f - 1.5f * f.dt(); }, 6.f));
    EXPECT_TRUE(m.CurrRoadUnitDict.Contains(0));
    EXPECT_EQ(m.DeadlineFloor, 0);
    // The tile is remembered before it drops, because the lookup by floor no longer has it
    // afterwards.
    RoadUnit* zero = f.Tile(0);
    f.Step();
    EXPECT_FLOAT_EQ(m.GamePlayingTime(), 5.f);
    EXPECT_FALSE(m.CurrRoadUnitDict.Contains(0));
    // DeadlineFloor is the next floor to drop, which makes it one more than the last one dropped.
    // The player on floor 1 is still safe here and is lost when the value becomes 2.
    EXPECT_EQ(m.DeadlineFloor, 1);
    EXPECT_FALSE(f.Ended());
    ASSERT_TRUE(f.RunUntil([&] { return m.DeadlineFloor == 2; }, 1.f));
    EXPECT_FLOAT_EQ(m.GamePlayingTime(), 5.5f);
    EXPECT_TRUE(f.Ended());
    EXPECT_FALSE(f.Outcome().isSuccess);
    EXPECT_TRUE(f.player()->IsMoveLock);
    EXPECT_EQ(f.PlayCount(SoundType::PlayerFalling), 1);
    // The camera lets go of the player, so it does not follow the fall.
    EXPECT_EQ(m.CamMng()->Target.get(), nullptr);
    // The player falls 10 units in half a second; the dropped tiles go back to their pool.
    f.RunFor(0.5f);
    EXPECT_NEAR(f.player()->transform()->localPosition().y, m.FindRoadData(1)->GetUnitPos().y - 10.f, 1e-4f);
    EXPECT_FALSE(zero->gameObject()->activeSelf());
    EXPECT_FALSE(ResourceManager::Instance()->UsedRoadUnitList().empty());
    for (const auto& used : ResourceManager::Instance()->UsedRoadUnitList()) EXPECT_NE(used.get(), zero);
}

// With floors dropping faster than a jump, the deadline can reach the floor the player is
// jumping to: the jump is finished first, then the player drops.
TEST(StageFlow, AFloorDropFinishesAJumpInFlight) {
    // The shipped table is copied and only the first row, stage 1, gets a shorter interval. The
    // asset is handed over by address, so it is declared before the fixture and outlives it.
    Vexor53::TableStageAsset asset = Vexor53::ShippedTableStageAsset();
    std::vector<Vexor53::TableStageJson> rows = asset.GetDataArray();
    rows[0].DROP_INTERVAL = 0.05f;
    asset.Build(rows);
    StageFixture f({.stage = 1, .seed = 6, .dt = 1.f / 64.f, .scene = {.stageAsset = &asset}});
    GameMainManager& m = f.main();
    f.PressStart();
    f.TapRoad();
    ASSERT_TRUE(f.RunUntil([&] { return m.GamePlayingTime() >= 5.f - 1.5f * f.dt(); }, 6.f));
    const RoadFloorData* one = m.FindRoadData(1);
    // This jump starts one step before floor 0 drops. With 0.05 s between drops, floors 1 and 2
    // follow within about 0.1 s, while the player is still in the air.
    f.TapRoad();
    ASSERT_TRUE(f.world().tweens().IsTweening(PlayerUnit::kTweenJump));
    // CurrFloor changes when the jump starts, not when it lands, so for the deadline the player
    // already counts as standing on floor 2.
    EXPECT_EQ(f.player()->CurrFloor, 2);
    ASSERT_TRUE(f.RunUntil([&] { return m.DeadlineFloor == 3; }, 1.f));
    EXPECT_TRUE(f.Ended());
    EXPECT_FALSE(f.world().tweens().IsTweening(PlayerUnit::kTweenJump));
    const glm::vec3 landed = one->GetNextFloorUnitPos();
    const glm::vec3 now = f.player()->transform()->localPosition();
    // Only x and z can be matched to the landing point, since the fall that follows is purely
    // downward. The height may already be lower, so it has just an upper bound.
    EXPECT_FLOAT_EQ(now.x, landed.x);
    EXPECT_FLOAT_EQ(now.z, landed.z);
    EXPECT_LE(now.y, landed.y);
}

TEST(StageFlow, ARacerOnTheGoalEndsTheRaceAsLostAndTheCameraTurnsToTheGoal) {
    StageFixture f({.stage = 9, .seed = 3});
    GameMainManager& m = f.main();
    f.PressStart();
    f.TapRoad();
    // After its single tap the player stays on floor 1, so a racer is bound to reach the goal
    // first.
    ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, 60.f));
    EXPECT_FALSE(f.Outcome().isSuccess);
    int onGoal = 0;
    for (auto& racer : m.RacerList) onGoal += racer->CurrFloor == f.stage().GOAL_FLOOR;
    // The race ends with the first arrival, so no second racer may get onto the goal.
    EXPECT_EQ(onGoal, 1);
    ASSERT_NE(m.CamMng()->Target.get(), nullptr);
    // The goal tile must be on show for the camera to turn to it, although the player is still
    // near the start.
    EXPECT_EQ(m.CamMng()->Target.get(), f.Tile(f.stage().GOAL_FLOOR)->transform());
    EXPECT_TRUE(f.Tile(f.stage().GOAL_FLOOR)->IsGoalRoad());
    // The racers stop once the race is over.
    f.Step();
    // The floors are recorded one step after the end, then must stay the same for two seconds.
    const int floors = OtherUnitFloors(m);
    f.RunFor(2.f);
    EXPECT_EQ(OtherUnitFloors(m), floors);
}

TEST(StageFlow, RankCountsRacersStrictlyAboveThePlayer) {
    StageFixture f({.stage = 33, .seed = 3});
    GameMainManager& m = f.main();
    ASSERT_EQ(m.RacerList.size(), 4u);
    struct Case {
        int racers[4];
        int rank;
    };
    f.player()->CurrFloor = 5;
    // The rank is one plus the number of racers on a higher floor. With the player on 5, racers on
    // 5, 5, 6 and 1 give rank 2, and four racers level with the player still leave rank 1.
    for (const Case& c : {Case{{5, 5, 6, 1}, 2}, Case{{1, 2, 3, 4}, 1}, Case{{6, 7, 8, 9}, 5}, Case{{5, 5, 5, 5}, 1}}) {
        for (size_t i = 0; i < 4; ++i) m.RacerList[i]->CurrFloor = c.racers[i];
        EXPECT_EQ(m.GetPlayerRankOnRace(), c.rank);
    }
}

TEST(StageFlow, CoinsCreditTheBuffAppliedGoldOnlyDuringARun) {
    // Character 1 carries the Coin buff at level 1: 6 gold a coin.
    StageFixture f({.stage = 6, .seed = 9});
    GameDataManager* data = GameDataManager::Instance();
    ASSERT_EQ(data->GetBuffAppliedCoinPerGold(), 6);
    data->SetGold(120);
    f.PressStart();
    ASSERT_TRUE(f.PlayToFloor(10, 10.f));
    // Two more steps let the pickup on floor 10 be registered before the gold is compared: 120
    // plus ten coins of 6 makes 180.
    f.Step(2);
    EXPECT_EQ(data->Gold(), 120 + 10 * 6);
    EXPECT_EQ(f.PlayCount(SoundType::InGameGainCoin), 10);
    for (int floor = 1; floor <= 10; ++floor)
        if (RoadUnit* tile = f.Tile(floor)) {
            EXPECT_FALSE(tile->CoinObject()->activeSelf()) << floor;
        }
    ASSERT_TRUE(f.PlayPerfect(30.f));
    const int gold = data->Gold();
    // The run has ended, so a coin reported now must not change the gold.
    f.main().OnGainGold();
    EXPECT_EQ(data->Gold(), gold);
}

// Lobby entry stops what a stage left running; an Electric stage starts its crackle.
TEST(StageFlow, LobbyEntryStartsAndStopsTheStageSounds) {
    StageFixture f({.stage = 15, .seed = 3});
    EXPECT_TRUE(f.Sound(SoundType::ElectricLoop)->isPlaying());
    f.PressStart();
    ASSERT_TRUE(f.PlayPerfect(60.f));
    ASSERT_TRUE(f.Outcome().isSuccess);
    EXPECT_TRUE(f.Sound(SoundType::ResultFirework)->isPlaying());
    // These two loops are started by hand, so the return to the lobby has sounds to stop besides
    // those the stage left on.
    f.Sound(SoundType::TicTok)->Play();
    f.Sound(SoundType::RouletteLoop)->Play();
    // The next stage is a Chaser stage on purpose: entering an Electric one would start the
    // crackle again and hide whether it had been stopped.
    f.ReturnToLobby(1);
    EXPECT_EQ(f.mode(), eStageMode::Chaser);
    for (SoundType id : {SoundType::ElectricLoop, SoundType::ResultFirework, SoundType::TicTok, SoundType::RouletteLoop})
        EXPECT_FALSE(f.Sound(id)->isPlaying()) << static_cast<int>(id);
    EXPECT_TRUE(f.Sound(SoundType::BgmLobby)->isPlaying());
    EXPECT_FALSE(ResourceManager::Instance()->FxResFirework->gameObject()->activeSelf());
}

// Each hop of a sheep, the chaser or a racer plays its own jump sound.
TEST(StageFlow, EveryUnitHopPlaysItsSound) {
    StageFixture f({.stage = 4, .seed = 3});
    f.PressStart();
    std::vector<int> start;
    for (auto& s : f.main().SheepList) start.push_back(s->CurrFloor);
    f.TapRoad();
    f.RunFor(2.f);
    int hops = 0;
    // One hop climbs one floor, so the floors gained by all sheep together must equal the number
    // of jump sounds.
    for (size_t i = 0; i < start.size(); ++i) hops += f.main().SheepList[i]->CurrFloor - start[i];
    EXPECT_GT(hops, 0);
    EXPECT_EQ(f.PlayCount(SoundType::JumpSheep), hops);
    EXPECT_EQ(f.PlayCount(SoundType::JumpEnemy), 0);
    EXPECT_EQ(f.PlayCount(SoundType::JumpPlayer), 1);
}

// GoldBonus floors drop on the same deadline as in Chaser stages, and the camera follows the
// climbing player.
TEST(StageFlow, GoldBonusFloorsDropBehindWhileTheCameraFollows) {
    StageFixture f({.stage = 6, .seed = 3, .dt = 1.f / 64.f});
    GameMainManager& m = f.main();
    const float delay = f.stage().DROP_START_DELAY;
    f.PressStart();
    const glm::vec3 camStart = m.CamMng()->transform()->position();
    f.TapRoad();
    // The condition also plays the game: while no floor has dropped it makes a perfect move for
    // the frame and lets the run go on. The deadline is tested first, so play stops at the first
    // drop.
    ASSERT_TRUE(f.RunUntil([&] {
        if (m.DeadlineFloor > 0) return true;
        f.PerfectFrame();
        return false;
    }, delay + 1.f));
    EXPECT_NEAR(m.GamePlayingTime(), delay, 1.5f * f.dt());
    EXPECT_FALSE(m.CurrRoadUnitDict.Contains(0));
    EXPECT_FALSE(f.Ended());
    EXPECT_EQ(m.CamMng()->Target.get(), f.player()->transform());
    const glm::vec3 camNow = m.CamMng()->transform()->position();
    EXPECT_GT(glm::length(camNow - camStart), 3.f);
    // Both distances are measured to the target position of this moment, so the check says that
    // the camera has come closer to where it should be than if it had stayed put.
    EXPECT_LT(glm::length(camNow - m.CamMng()->GetTargetPosition(false)), glm::length(camStart - m.CamMng()->GetTargetPosition(false)));
}
