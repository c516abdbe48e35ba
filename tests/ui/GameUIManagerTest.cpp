/*
 * Plays small stages in a headless world and checks what the lobby, in-game and result screens
 * show, along with the sounds, camera and stored progress behind them. StageWorld builds the scene
 * and moves between stages; PlayedWorld adds taps that follow or leave the road. Build has to run
 * before the accessors, which read through the scene it fills. The stage table is laid out so that
 * a mode's enum value is also its stage number, which is why modes are cast to stages throughout.
 * Many tests plant a wrong value first, so that a check cannot pass on what was there before.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/GameScene.h"
#include "app/UiScene.h"
#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "library/VexorTweenColor.h"
#include "library/VexorTweenNumberText.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenScale.h"
#include "presentation/GameCameraManager.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/EnemyUnit.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "tests/ui/UiTestTables.h"
#include "ui/GameUIManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

using uitest::kAllHudBuffs;
using uitest::kCoinOnly;
using uitest::kNoCoinWithReward;
using uitest::OneStagePerMode;

// A missing object counts as hidden. The object's own flag is what is read, so a text can count as
// shown while the in-game panel is off.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
template <class C>
bool Shown(const eng::Ref<C>& c) {
    return c && c->gameObject()->activeSelf();
}

struct StageWorld : ::testing::Test {
    eng::World world{{.seed = 5}};
    GameScene scene;

    // The preferences go in before the scene is built, because the managers take stage, character
    // and gold from them. The single step afterwards lets the scene start and enter the lobby.
    void Build(int stage, int character = kAllHudBuffs, int gold = 0) {
        world.prefs().SetInt("s22stage", stage);
        world.prefs().SetString("s22characterInven", "57");
        world.prefs().SetInt("s22character", character);
        world.prefs().SetInt("s22gold", gold);
        GameSceneOptions options;
        options.stageAsset = &OneStagePerMode();
        scene = BuildGameScene(world, options);
        world.Step(kFrame);
    }
    GameUIManager* ui() const { return scene.ui.get(); }
    GameMainManager* main() const { return scene.main.get(); }
    GameDataManager* data() const { return scene.data.get(); }
    eng::AudioSource* Sound(SoundType t) const { return scene.sound->GetAudioSourceByType(t); }

    // From a result back to the lobby of another stage.
    void EnterStage(int stage) {
        // A run still going is closed as a failure first. The stage is stored after that, since a
        // result can move the progress by itself: GoldBonus advances even when it is reported
        // lost.
        if (main()->IsGamePlaying) main()->OnResultGame(false);
        data()->SetStage(stage);
        ui()->OnClickLobby();
        world.Step(kFrame);
    }
    void Start() {
        ui()->OnClickGameStart();
        world.Step(kFrame);
    }
    int ShownBadge() const {
        // Badges are indexed from zero, so rank 1 is badge 0 and -1 means none. The loop goes on
        // after a hit in order to catch a second badge shown at the same time.
        int shown = -1;
        for (size_t i = 0; i < ui()->DctScaleInGameRank.size(); ++i)
            if (Shown(ui()->DctScaleInGameRank[i])) {
                EXPECT_EQ(shown, -1) << "one badge at a time";
                shown = static_cast<int>(i);
            }
        return shown;
    }
};

TEST_F(StageWorld, SceneStartsInTheLobbyWithGoldStageAndTheLobbyCamera) {
    Build(3, kAllHudBuffs, 4321);
    ASSERT_NE(ui(), nullptr);
    EXPECT_EQ(GameUIManager::Instance(), ui());
    EXPECT_TRUE(Shown(ui()->GoTitleUI));
    EXPECT_FALSE(Shown(ui()->GoInGameUI));
    EXPECT_FALSE(Shown(ui()->GoResultUI));
    EXPECT_TRUE(main()->CamMng()->IsLobbyMode());
    for (const auto& txt : ui()->TxtStageList) EXPECT_EQ(txt->text, "STAGE 3");
    for (const auto& txt : ui()->TxtGoldList) EXPECT_EQ(txt->text, "4,321");
    // The lobby already has the in-game texts set up for the stage: this one is a Chaser or
    // Electric-style check of the text's own flag, not of the hidden panel.
    EXPECT_TRUE(Shown(ui()->TxtInGameDistance));
    EXPECT_FALSE(Shown(ui()->TxtInGameScore));
    EXPECT_TRUE(Shown(ui()->GoBuffUIModule));
    EXPECT_TRUE(Shown(ui()->GoGameStartBtn));
}

// What the start button shows for each mode, run one stage after another in one world so
// that a mode never inherits what the previous one showed.
TEST_F(StageWorld, GameStartShowsWhatEachModeNeeds) {
    struct Row {
        eStageMode mode;
        bool distance, sheep, time, floors;
        int badge;  // -1: none
        bool freeze, limit, coin;
        const char* icon;  // sprite of the target image, "" when not set by this mode
    };
    // Chaser appears twice, entered first from Shepherd and at the end from GoldBonus. The second
    // visit shows that the distance, freeze icon and enemy sprite come back after modes that do
    // without them.
    const Row rows[] = {
        {eStageMode::Shepherd, false, true, true, false, -1, true, true, false, "SheepIcon"},
        {eStageMode::Chaser, true, false, false, false, -1, true, false, true, "Fox"},
        {eStageMode::Race, false, false, false, true, 3, false, false, false, ""},
        {eStageMode::Electric, false, false, true, true, -1, false, true, true, ""},
        {eStageMode::GoldBonus, false, false, false, false, -1, false, false, true, ""},
        {eStageMode::Chaser, true, false, false, false, -1, true, false, true, "Fox"},
    };
    Build(static_cast<int>(rows[0].mode), kAllHudBuffs, 1500);
    for (const Row& r : rows) {
        const int stage = static_cast<int>(r.mode);
        // The first row is the stage Build made. The later rows differ from the one before, so
        // they pass through EnterStage, which also ends the run the previous row started.
        if (main()->CurrStageMode() != r.mode) EnterStage(stage);
        ASSERT_EQ(main()->CurrStageMode(), r.mode);
        // Leftovers planted before the start: the popup text must be emptied, and a sprite that is
        // still null afterwards proves that the mode did not set it.
        ui()->DctPosInGameCoin->GetComponent<eng::Text>()->text = "+5";
        ui()->ImgEnemyIcon->sprite = nullptr;
        ui()->ImgSheepIcon->sprite = nullptr;
        Start();
        const std::string m = "mode " + std::to_string(stage);
        const Vexor53::TableStage* row = main()->CurrStageData();

        EXPECT_EQ(Shown(ui()->TxtInGameDistance), r.distance) << m;
        EXPECT_EQ(Shown(ui()->TxtInGameSheepCnt), r.sheep) << m;
        EXPECT_EQ(Shown(ui()->TxtInGameRemainTime), r.time) << m;
        EXPECT_EQ(Shown(ui()->TxtInGameRemainFloor), r.floors) << m;
        EXPECT_EQ(ShownBadge(), r.badge) << m;
        EXPECT_EQ(Shown(ui()->GoInGameFreezeBuffIcon), r.freeze) << m;
        EXPECT_EQ(Shown(ui()->GoInGameLimitTimeBuffIcon), r.limit) << m;
        EXPECT_EQ(Shown(ui()->GoInGameCoinBuffIcon), r.coin) << m;
        if (r.mode == eStageMode::Chaser) {
            ASSERT_NE(ui()->ImgEnemyIcon->sprite, nullptr) << m;
            EXPECT_EQ(ui()->ImgEnemyIcon->sprite->name, r.icon) << m;
            // The distance is the enemy's lead in floors: an enemy on floor 12 and a player on
            // floor 2 would show 10.
            EXPECT_EQ(ui()->TxtInGameDistance->text,
                      std::to_string(main()->Enemy->CurrFloor - main()->Player->CurrFloor)) << m;
        } else if (r.mode == eStageMode::Shepherd) {
            ASSERT_NE(ui()->ImgSheepIcon->sprite, nullptr) << m;
            EXPECT_EQ(ui()->ImgSheepIcon->sprite->name, r.icon) << m;
            EXPECT_EQ(ui()->TxtInGameSheepCnt->text, std::to_string(row->ENEMY_COUNT)) << m;
        } else {
            EXPECT_EQ(ui()->ImgEnemyIcon->sprite, nullptr) << m;
            EXPECT_EQ(ui()->ImgSheepIcon->sprite, nullptr) << m;
        }
        if (r.time) {
            // The expected time goes through the character's buff, so it can differ from the plain
            // LIMIT_TIME of the table row.
            EXPECT_EQ(ui()->TxtInGameRemainTime->text, std::to_string(data()->GetBuffAppliedLimitTime(row->LIMIT_TIME)))
                << m;
        }
        if (r.floors) {
            EXPECT_EQ(ui()->TxtInGameRemainFloor->text, std::to_string(row->GOAL_FLOOR - main()->Player->CurrFloor))
                << m;
        }

        EXPECT_EQ(ui()->DctPosInGameCoin->GetComponent<eng::Text>()->text, "") << m;
        EXPECT_EQ(ui()->DctInGameCurrGold->TxtValue->text, "1,500") << m;
        EXPECT_FALSE(Shown(ui()->GoInGameNewRecord)) << m;
        EXPECT_TRUE(ui()->IsEnableTouchTutorial()) << m;
        EXPECT_TRUE(Shown(ui()->GoInGameUI)) << m;
        EXPECT_FALSE(Shown(ui()->GoTitleUI)) << m;
        EXPECT_FALSE(Shown(ui()->GoResultUI)) << m;
        EXPECT_TRUE(main()->IsGamePlaying) << m << ": the stage is readied";
        EXPECT_FALSE(main()->CamMng()->IsLobbyMode()) << m;
        // A lower bound, because the rows share one world and its click count keeps growing.
        EXPECT_GE(Sound(SoundType::Click)->playCount(), 1) << m;
    }
}

TEST_F(StageWorld, BuffIconsNeedTheCharacterToCarryTheBuff) {
    // With every buff a Chaser stage shows the freeze and coin icons, so the missing freeze icon
    // here comes from the character.
    Build(static_cast<int>(eStageMode::Chaser), kCoinOnly);
    Start();
    EXPECT_FALSE(Shown(ui()->GoInGameFreezeBuffIcon));
    EXPECT_FALSE(Shown(ui()->GoInGameLimitTimeBuffIcon));
    EXPECT_TRUE(Shown(ui()->GoInGameCoinBuffIcon));
    EnterStage(static_cast<int>(eStageMode::Shepherd));
    Start();
    EXPECT_FALSE(Shown(ui()->GoInGameFreezeBuffIcon));
    EXPECT_FALSE(Shown(ui()->GoInGameLimitTimeBuffIcon));
    // The character still carries the coin buff; it is the Shepherd mode that has no use for its
    // icon.
    EXPECT_FALSE(Shown(ui()->GoInGameCoinBuffIcon));
}

TEST_F(StageWorld, DistanceIsGroupedAndTheSheepCountIsPlainAndHiddenTextsAreNotWritten) {
    Build(static_cast<int>(eStageMode::Chaser));
    Start();
    ui()->OnJumpUnit(1234);
    EXPECT_EQ(ui()->TxtInGameDistance->text, "1,234");
    // The sheep text is switched off in a Chaser stage and is still written. The skipping checked
    // below concerns the distance text.
    ui()->OnArrestedSheep(1234);
    EXPECT_EQ(ui()->TxtInGameSheepCnt->text, "1234");
    ui()->TxtInGameDistance->gameObject()->SetActive(false);
    ui()->OnJumpUnit(7);
    EXPECT_EQ(ui()->TxtInGameDistance->text, "1,234");
}

TEST_F(StageWorld, CoinShowsThePopupAtThePlayerAndCountsTheBalance) {
    Build(static_cast<int>(eStageMode::Chaser), kNoCoinWithReward, 120);
    // The numbers below rest on this: one coin is worth 5, so 120 becomes 125 and the popup reads
    // +5.
    ASSERT_EQ(data()->GetBuffAppliedCoinPerGold(), 5);
    Start();
    VexorTweenPosition* popup = ui()->DctPosInGameCoin.get();
    main()->OnGainGold();
    EXPECT_EQ(popup->GetComponent<eng::Text>()->text, "+5");
    EXPECT_EQ(data()->Gold(), 125);
    EXPECT_TRUE(Sound(SoundType::InGameGainCoin)->isPlaying());

    // The player is seen by the main camera and the popup by the UI camera, so the position goes
    // from world to screen and back to world through the other camera. It is compared before any
    // frame runs, while the popup has not yet started to rise.
    const glm::vec3 screen = eng::Camera::main()->WorldToScreenPoint(main()->Player->transform()->position());
    const glm::vec3 expected = ui()->GameUICam->ScreenToWorldPoint(screen);
    const glm::vec3 at = popup->transform()->position();
    EXPECT_NEAR(at.x, expected.x, 0.01f);
    EXPECT_NEAR(at.y, expected.y, 0.01f);
    EXPECT_TRUE(popup->IsLocal);
    EXPECT_EQ(popup->EndPosition, popup->StartPosition + glm::vec3(0.f, 180.f, 0.f));
    EXPECT_TRUE(popup->IsTweening());
    EXPECT_TRUE(ui()->DctColorInGameCoin->IsTweening());

    VexorTweenNumberText* counter = ui()->DctInGameCurrGold.get();
    // Halfway through, the counter must lie strictly between the old and new balance, which proves
    // that it counts and does not jump. At 0.55 s in total it has to have arrived at 125.
    world.RunFor(0.25f, kFrame);
    EXPECT_GT(counter->GetValue(), 120);
    EXPECT_LT(counter->GetValue(), 125);
    world.RunFor(0.3f, kFrame);
    EXPECT_EQ(counter->GetValue(), 125);
    EXPECT_EQ(counter->TxtValue->text, "125");
    world.RunFor(1.f, kFrame);
    // Read in local space, because the tween runs with IsLocal set and its end position is local
    // too.
    const glm::vec3 end = popup->transform()->localPosition();
    EXPECT_NEAR(end.y, popup->EndPosition.y, 0.01f) << "risen by 180";
    EXPECT_FALSE(Sound(SoundType::CoinLoop)->isPlaying()) << "the in-game count is silent";
}

TEST_F(StageWorld, RankBadgeFollowsThePlayersRankInARace) {
    Build(static_cast<int>(eStageMode::Race));
    Start();
    EXPECT_EQ(ShownBadge(), 3) << "last of four at the start";
    EXPECT_TRUE(ui()->DctScaleInGameRank[3]->IsTweening());

    ASSERT_EQ(main()->RacerList.size(), 3u);
    // One racer is ahead, one is level and one is behind. A tie does not push the player down, so
    // the rank is 2 and the badge index 1.
    main()->Player->CurrFloor = 10;
    main()->RacerList[0]->CurrFloor = 12;
    main()->RacerList[1]->CurrFloor = 10;
    main()->RacerList[2]->CurrFloor = 4;
    ASSERT_EQ(main()->GetPlayerRankOnRace(), 2);
    // The floors were written by hand, without any jump, so the screen is told to look at the
    // ranks again.
    ui()->OnDetectPlayerOnRace();
    EXPECT_EQ(ShownBadge(), 1);
    EXPECT_TRUE(ui()->DctScaleInGameRank[1]->IsTweening());
    EXPECT_FALSE(ui()->DctScaleInGameRank[3]->IsTweening()) << "a hidden badge stops";

    // A list shorter than the ranks shows nothing for the missing ones.
    ui()->DctScaleInGameRank.resize(3);
    // The new run puts the player last again, at rank 4. That is badge index 3, which a list of
    // three does not have, so no badge may appear and nothing may be read past the end.
    main()->OnResultGame(false);
    ui()->OnClickLobby();
    world.Step(kFrame);
    Start();
    EXPECT_EQ(ShownBadge(), -1);
    // Floor 50 puts the player in front, and badge 0 still exists in the shortened list.
    main()->Player->CurrFloor = 50;
    ui()->OnDetectPlayerOnRace();
    EXPECT_EQ(ShownBadge(), 0);
}

TEST_F(StageWorld, RankBadgeIgnoresOtherModes) {
    Build(static_cast<int>(eStageMode::Chaser));
    Start();
    ui()->OnDetectPlayerOnRace();
    EXPECT_EQ(ShownBadge(), -1);
}

TEST_F(StageWorld, FirstJumpHidesTheTutorialAndStartsTheStageOnce) {
    Build(static_cast<int>(eStageMode::Chaser));
    ui()->EnableTouchTutorial(false);  // in the lobby: nothing to start
    // Either of two voices can announce the start, so their play counts are added; the sum tells
    // how often a stage was started.
    const int goBefore = Sound(SoundType::VoiceGo1)->playCount() + Sound(SoundType::VoiceGo2)->playCount();
    EXPECT_EQ(goBefore, 0);
    Start();
    ASSERT_TRUE(ui()->IsEnableTouchTutorial());
    // The enemy is held until the tutorial goes away, and so is the clock: a whole second of
    // frames must leave the playing time at zero.
    ASSERT_TRUE(main()->Enemy->IsMoveLock);
    world.RunFor(1.f, kFrame);
    EXPECT_EQ(main()->GamePlayingTime(), 0.f) << "the clock waits for the tutorial";

    // A real pointer press covers the whole path from the input through the jump to the hidden
    // tutorial, which a direct call would skip.
    world.input().PressPointer({900.f, 500.f});
    world.Step(kFrame);
    EXPECT_FALSE(ui()->IsEnableTouchTutorial());
    EXPECT_FALSE(main()->Enemy->IsMoveLock) << "the stage started";
    auto goCount = [&] { return Sound(SoundType::VoiceGo1)->playCount() + Sound(SoundType::VoiceGo2)->playCount(); };
    EXPECT_EQ(goCount(), 1);
    // Hiding a tutorial that is already hidden must not start the stage again, or the voice count
    // would rise above one.
    ui()->EnableTouchTutorial(false);
    ui()->EnableTouchTutorial(false);
    EXPECT_EQ(goCount(), 1) << "later jumps only hide the hidden cover";
    world.RunFor(0.5f, kFrame);
    EXPECT_GT(main()->GamePlayingTime(), 0.f);
}

TEST_F(StageWorld, RemainingTimeFollowsTheClockWhilePlaying) {
    Build(static_cast<int>(eStageMode::Shepherd));
    Start();
    const int limit = data()->GetBuffAppliedLimitTime(main()->CurrStageData()->LIMIT_TIME);
    ui()->EnableTouchTutorial(false);
    // Half a second past a whole one keeps the check clear of frame rounding. The remaining time
    // drops once a full second has gone: a limit of 30 would show 28 after 2.5 s.
    world.RunFor(2.5f, kFrame);
    EXPECT_EQ(ui()->TxtInGameRemainTime->text, std::to_string(main()->GetRemainTime()));
    EXPECT_EQ(main()->GetRemainTime(), limit - 2);

    // Only a shown text of a running stage is refreshed.
    ui()->TxtInGameRemainTime->text = "hidden";
    // The marker text survives a frame if nothing writes to it, so an unchanged "hidden" proves
    // that the refresh was skipped.
    ui()->GoInGameUI->SetActive(false);
    world.Step(kFrame);
    EXPECT_EQ(ui()->TxtInGameRemainTime->text, "hidden");
    ui()->GoInGameUI->SetActive(true);
    main()->OnResultGame(false);
    // The result hides the in-game panel. It is switched on again so that the ended run is the one
    // thing left that can stop the refresh.
    ui()->GoInGameUI->SetActive(true);
    ui()->TxtInGameRemainTime->text = "ended";
    world.RunFor(0.5f, kFrame);
    EXPECT_EQ(ui()->TxtInGameRemainTime->text, "ended") << "no refresh once the run has ended";
}

TEST_F(StageWorld, FreezingSwapsTheTargetIconForItsFrozenVariant) {
    Build(static_cast<int>(eStageMode::Chaser));
    Start();
    // The plain sprite carries the name of the enemy model and the frozen one adds a suffix, so
    // the expected names follow the table row.
    const std::string model = main()->CurrStageData()->SINGLE_ENEMY_MODEL;
    ui()->SetChaserEnemyIcon(true);
    ASSERT_NE(ui()->ImgEnemyIcon->sprite, nullptr);
    EXPECT_EQ(ui()->ImgEnemyIcon->sprite->name, model + "_Freeze");
    ui()->SetChaserEnemyIcon(false);
    EXPECT_EQ(ui()->ImgEnemyIcon->sprite->name, model);
    // The same swap reached through play: gaining snow has to freeze the enemy and change its icon
    // without a direct call to the screen.
    main()->OnGainSnow();
    EXPECT_EQ(ui()->ImgEnemyIcon->sprite->name, model + "_Freeze") << "snow freezes the chaser";

    ui()->SetSheepIcon(true);
    EXPECT_EQ(ui()->ImgSheepIcon->sprite->name, "SheepIcon_Freeze");
    ui()->SetSheepIcon(false);
    EXPECT_EQ(ui()->ImgSheepIcon->sprite->name, "SheepIcon");
    // The sheep icon has just been thawed; had the two setters shared an image or a state, the
    // enemy's icon would have lost its suffix as well.
    EXPECT_EQ(ui()->ImgEnemyIcon->sprite->name, model + "_Freeze") << "the sheep image is its own";
}

TEST_F(StageWorld, NewRecordMarkPulsesOnlyWhenEnabled) {
    Build(static_cast<int>(eStageMode::Chaser));
    ui()->EnableInGameBestRecord(true);
    EXPECT_TRUE(Shown(ui()->GoInGameNewRecord));
    EXPECT_TRUE(ui()->DctScaleInGameScore->IsTweening());
    // Lets the pulse get under way, so that switching the mark off interrupts it. The scale must
    // then return to one and not stay where the tween stopped.
    world.RunFor(0.2f, kFrame);
    ui()->EnableInGameBestRecord(false);
    EXPECT_FALSE(Shown(ui()->GoInGameNewRecord));
    EXPECT_FALSE(ui()->DctScaleInGameScore->IsTweening());
    EXPECT_EQ(ui()->DctScaleInGameScore->transform()->localScale(), glm::vec3(1.f));
}

// ---- result ----------------------------------------------------------------------------

struct ResultCase {
    const char* name;
    eStageMode mode;
    // The reported outcome and the one shown can differ: a GoldBonus stage reported lost still
    // completes and advances. The firework follows the reported value, while progress, caption and
    // music delay follow advances.
    bool reported;  // what the stage controller reports
    int character;
    const char* headline;  // {0} = the stage just played
    const char* caption;
    bool advances;
    bool rewardCounter;
    bool retryShown;
    bool skipShown;
    bool firework;
    bool rewardBuffIcon;
};

std::string WithStage(std::string text, int stage) {
    // Replaces the first placeholder; a headline without one, such as the failure text, comes back
    // unchanged.
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(stage));
    return text;
}

TEST_F(StageWorld, ResultShowsTheOutcomeAndAdvancesTheProgress) {
    const ResultCase cases[] = {
        {"chaser clear", eStageMode::Chaser, true, kAllHudBuffs, "STAGE {0}\nSUCCESS!", "TAP TO NEXT", true, true,
         false, false, true, false},
        {"chaser fail", eStageMode::Chaser, false, kNoCoinWithReward, "STAGE\nFAIL", "TAP TO RETRY", false, false, true,
         true, false, true},
        {"gold bonus reported lost", eStageMode::GoldBonus, false, kAllHudBuffs, "BONUS\nSTAGE {0}\nCOMPLETE!",
         "TAP TO NEXT", true, false, true, false, false, false},
        {"gold bonus reported won", eStageMode::GoldBonus, true, kNoCoinWithReward, "BONUS\nSTAGE {0}\nCOMPLETE!",
         "TAP TO NEXT", true, false, true, false, true, true},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each case, because the stage and the failure count are stored and
        // would carry over into the next one. The fixture's world stays unbuilt in this test.
        eng::World local{{.seed = 9}};
        const int stage = static_cast<int>(c.mode);
        local.prefs().SetInt("s22stage", stage);
        local.prefs().SetString("s22characterInven", "57");
        local.prefs().SetInt("s22character", c.character);
        local.prefs().SetInt("s22gold", 2500);
        // Starting from two failures tells the outcomes apart: another failure makes it 3, an
        // advance resets it to 0.
        local.prefs().SetInt("s22stagefailcnt", 2);
        GameSceneOptions options;
        options.stageAsset = &OneStagePerMode();
        GameScene s = BuildGameScene(local, options);
        local.Step(kFrame);
        GameUIManager* u = s.ui.get();
        u->OnClickGameStart();
        local.Step(kFrame);
        // Set to the opposite of what is expected, so the result has to change it. The next two
        // objects are switched on for the same reason and must end up hidden.
        u->GoSkipStageBtn->SetActive(!c.skipShown);
        u->GoRewardBtn->SetActive(true);
        u->GoScoreInfo->SetActive(true);

        s.main->OnResultGame(c.reported);
        eng::ParticleSystem* fw = s.resources->FxResFirework.get();
        EXPECT_EQ(u->TxtResult->text, WithStage(c.headline, stage));
        EXPECT_EQ(u->TxtResLobbyBtn->text, c.caption);
        EXPECT_EQ(s.data->Stage(), c.advances ? stage + 1 : stage);
        EXPECT_EQ(s.data->StageFailCount(), c.advances ? 0 : 3);
        // The labels show the stage that comes next, while the headline names the one just played:
        // clearing stage 1 gives STAGE 1 in the headline and STAGE 2 here.
        for (const auto& txt : u->TxtStageList) EXPECT_EQ(txt->text, "STAGE " + std::to_string(s.data->Stage()));
        EXPECT_EQ(Shown(u->DctResRewardGold), c.rewardCounter);
        EXPECT_EQ(Shown(u->GoRetryBtn), c.retryShown);
        EXPECT_EQ(Shown(u->GoSkipStageBtn), c.skipShown);
        EXPECT_FALSE(Shown(u->GoScoreInfo));
        EXPECT_FALSE(Shown(u->GoRewardBtnParent));
        EXPECT_FALSE(Shown(u->GoRewardBtn));
        EXPECT_FALSE(Shown(u->ImgAdsRewardBtn));
        EXPECT_EQ(Shown(u->GoResRewardBuffIcon), c.rewardBuffIcon);
        EXPECT_EQ(Shown(u->GoResRewardIcon), !c.rewardBuffIcon);
        EXPECT_TRUE(Shown(u->GoResultUI));
        EXPECT_FALSE(Shown(u->GoInGameUI));
        EXPECT_FALSE(Shown(u->GoTitleUI));
        // Still the stored balance from before the run, also in the case that shows a reward
        // counter.
        EXPECT_EQ(u->DctResCurrGold->TxtValue->text, "2,500");
        EXPECT_EQ(fw && fw->isPlaying(), c.firework);
        EXPECT_EQ(s.sound->GetAudioSourceByType(SoundType::ResultFirework)->isPlaying(), c.firework);
        EXPECT_EQ(u->LastResult().count, 1);
        EXPECT_EQ(u->LastResult().lastSuccess, c.advances);
        EXPECT_EQ(u->LastResult().lastStage, stage);
        EXPECT_EQ(s.main->CamMng()->IsLobbyMode(), false) << "the camera stays until the lobby";

        // Lobby music after 3.5 seconds after a clear, 2 after a failure.
        eng::AudioSource* lobby = s.sound->GetAudioSourceByType(SoundType::BgmLobby);
        // The source counts as playing from the moment it is scheduled, so audible() has to tell
        // when the delay is over.
        EXPECT_TRUE(lobby->isPlaying());
        local.RunFor(1.9f, kFrame);
        EXPECT_FALSE(lobby->audible());
        // After a clear this reaches 3.4 s, just short of 3.5, and the last step passes it at 3.6
        // s. After a failure it reaches 2.1 s, just past 2.
        local.RunFor(c.advances ? 1.5f : 0.2f, kFrame);
        EXPECT_EQ(lobby->audible(), !c.advances);
        local.RunFor(0.2f, kFrame);
        EXPECT_TRUE(lobby->audible());
    }
}

TEST_F(StageWorld, ContinueReturnsToTheLobbyOfTheNextStage) {
    Build(static_cast<int>(eStageMode::Chaser));
    Start();
    main()->OnResultGame(false);
    ASSERT_TRUE(Shown(ui()->GoRetryBtn));
    // Starting the stage has already clicked, so the count is taken here and compared as a
    // difference.
    const int clicks = Sound(SoundType::Click)->playCount();
    // Pressed through the button component, which also checks that the button is wired to the
    // lobby handler.
    ASSERT_TRUE(ui()->GoRetryBtn->GetComponent<eng::Button>()->Click());
    EXPECT_EQ(Sound(SoundType::Click)->playCount(), clicks + 1);
    EXPECT_TRUE(Shown(ui()->GoTitleUI));
    EXPECT_FALSE(Shown(ui()->GoResultUI));
    EXPECT_FALSE(Shown(ui()->GoInGameUI));
    EXPECT_TRUE(main()->CamMng()->IsLobbyMode());
    EXPECT_FALSE(main()->IsGamePlaying);
    EXPECT_TRUE(main()->Player->IsMoveLock);

    // A cleared GoldBonus stage continues to the next stage's lobby.
    EnterStage(static_cast<int>(eStageMode::GoldBonus));
    Start();
    main()->OnResultGame(true);
    ui()->OnClickLobby();
    world.Step(kFrame);
    // The stage number keeps counting past the table while the mode comes from the repeated rows.
    // The repeat does not begin with the mode of stage 1, which is Chaser.
    EXPECT_EQ(data()->Stage(), 6);
    EXPECT_EQ(main()->CurrStageMode(), eStageMode::Shepherd) << "past the last stage the table repeats";
    for (const auto& txt : ui()->TxtStageList) EXPECT_EQ(txt->text, "STAGE 6");
}

// ---- whole stages through the screens ---------------------------------------------------

struct PlayedWorld : StageWorld {
    // A tap on the half of the screen that leads onto the road (or off it).
    void Tap(bool ontoRoad) {
        const RoadFloorData* floor = main()->FindRoadData(main()->Player->CurrFloor);
        // A failed ASSERT leaves Tap and not the calling test, and it needs a function that
        // returns void.
        ASSERT_NE(floor, nullptr);
        // Equal flags mean right: the road goes right and the tap should follow it, or the road
        // goes left and the tap should miss it.
        const bool right = (floor->NextRight == eRoadType::Road) == ontoRoad;
        // The press waits in the input until the caller steps the world.
        world.input().PressPointer({right ? 900.f : 100.f, 800.f});
    }
    bool RunUntilResult(float seconds, bool tapOntoRoad, int framesBetweenTaps) {
        for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
            if (Shown(ui()->GoResultUI)) return true;
            // Frame 0 satisfies the remainder test, so an unlocked player is tapped at once. With
            // a gap of 1000 and about 300 frames in 5 s, that first tap is also the last.
            if (f % framesBetweenTaps == 0 && main()->IsGamePlaying && !main()->Player->IsMoveLock) Tap(tapOntoRoad);
            world.Step(kFrame);
        }
        // The final step may have brought the result up after the check at the top of the loop.
        return Shown(ui()->GoResultUI);
    }
};

TEST_F(PlayedWorld, EveryModePlaysFromTheStartButtonToAResultAndBackToTheLobby) {
    Build(1);
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        if (stage > 1) {
            // A failed run leaves the progress where it was, so the next stage is stored by hand.
            // The lobby is then entered again to build it.
            data()->SetStage(stage);
            ui()->OnClickLobby();
            world.Step(kFrame);
        }
        ASSERT_TRUE(ui()->GoGameStartBtn->GetComponent<eng::Button>()->Click());
        world.Step(kFrame);
        ASSERT_TRUE(main()->IsGamePlaying);
        // One tap off the road is enough to end the run in any of the five modes.
        ASSERT_TRUE(RunUntilResult(5.f, false, 1000));
        const bool bonus = stage == static_cast<int>(eStageMode::GoldBonus);
        EXPECT_EQ(ui()->TxtResult->text, bonus ? "BONUS\nSTAGE 5\nCOMPLETE!" : "STAGE\nFAIL");
        // The scene lives through the whole loop, so the results add up: one per stage played,
        // which equals the stage number.
        EXPECT_EQ(ui()->LastResult().count, stage);
        ASSERT_TRUE(Shown(ui()->GoRetryBtn));
        ASSERT_TRUE(ui()->GoRetryBtn->GetComponent<eng::Button>()->Click());
        world.Step(kFrame);
        EXPECT_TRUE(Shown(ui()->GoTitleUI));
        EXPECT_FALSE(main()->IsGamePlaying);
    }
}

TEST_F(PlayedWorld, AChaserCaughtOnTheRoadClearsTheStage) {
    Build(static_cast<int>(eStageMode::Chaser));
    ui()->OnClickGameStart();
    world.Step(kFrame);
    // A tap every 10 frames is about six a second along the road, fast enough to close the gap to
    // the enemy within the 20 s allowed.
    ASSERT_TRUE(RunUntilResult(20.f, true, 10));
    EXPECT_TRUE(main()->LastOutcome().isSuccess);
    EXPECT_EQ(ui()->TxtResult->text, "STAGE 1\nSUCCESS!");
    EXPECT_EQ(ui()->TxtResLobbyBtn->text, "TAP TO NEXT");
    // The progress has moved to 2, although the headline above still names stage 1.
    EXPECT_EQ(data()->Stage(), 2);
    EXPECT_TRUE(Shown(ui()->DctResRewardGold));
    EXPECT_EQ(ui()->TxtInGameDistance->text, "0") << "the distance closed to the catch";
}

}  // namespace
