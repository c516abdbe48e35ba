/*
 * Checks GameDataManager against small tables built here: what it stores under its preference
 * keys, how it finds stages, prices characters and levels buffs, and which hooks it calls in what
 * order. A test first puts values into the preferences or rebuilds a table, then calls Create,
 * because loading and the start-up corrections run as the object is created. After that it calls
 * the manager's methods and compares their answers, the raw stored values and the recorded events.
 * The hooks and the event list are global, so the fixture sets them up afresh for each test and
 * empties the hooks afterwards.
 */
#include "data/GameDataManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "data/GameDataHooks.h"
#include "data/TableStageManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"

namespace {

using Vexor53::TableBuffJson;
using Vexor53::TableCharacterJson;
using Vexor53::TableStageJson;

// What the hooks were asked to do, in order.
std::vector<std::string> g_events;

// A stream prints 1.4f as "1.4" and 0 as "0", where std::to_string would add trailing zeros. The
// expected event texts rely on the short form.
std::string Num(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

GameDataHooks RecordingHooks() {
    GameDataHooks h;
    // The balance is read from the live manager at the moment of the call, so the text also shows
    // whether the new gold was already stored. It needs an instance to exist whenever it fires.
    h.onChangeGold = [] { g_events.push_back("gold " + std::to_string(GameDataManager::Instance()->Gold())); };
    h.onChangePlayer = [] { g_events.push_back("player"); };
    h.playSound = [](SoundType type, float delay) {
        g_events.push_back("sound " + std::to_string(static_cast<int>(type)) + " " + Num(delay));
    };
    h.playPlayerHello = [] { g_events.push_back("hello"); };
    // The stored value is still the old one when the sound player is told.
    h.setBgmMute = [](bool mute) {
        g_events.push_back(std::string("bgm ") + (mute ? "on" : "off") + " was " +
                           (GameDataManager::Instance()->IsBgmMute() ? "on" : "off"));
    };
    h.setSfxMute = [](bool mute) {
        g_events.push_back(std::string("sfx ") + (mute ? "on" : "off") + " was " +
                           (GameDataManager::Instance()->IsSfxMute() ? "on" : "off"));
    };
    return h;
}

// For a Gold character the price is an amount of gold, for an Ads character the number of adverts
// to watch. Buff slots left out stay None.
TableCharacterJson Character(int index, ePriceType type, int price, eBuffType b1 = eBuffType::None,
                             eBuffType b2 = eBuffType::None, eBuffType b3 = eBuffType::None) {
    TableCharacterJson c;
    c.CHARACTER_INDEX = index;
    c.PRICE_TYPE = static_cast<int>(type);
    c.PRICE = price;
    c.OWN_BUFF_1 = static_cast<int>(b1);
    c.OWN_BUFF_2 = static_cast<int>(b2);
    c.OWN_BUFF_3 = static_cast<int>(b3);
    return c;
}

// googletest makes a new fixture for each test, so each one starts with a new world, empty
// preferences and the default tables below.
class GameDataTest : public testing::Test {
protected:
    GameDataTest() {
        std::vector<TableStageJson> stages;
        for (int i = 1; i <= 30; ++i) {
            TableStageJson s;
            s.STAGE_INDEX = i;
            // The five modes repeat: stage 5 has mode 5, stage 6 has mode 1 again, and stage 21
            // has mode 1 too.
            s.STAGE_MODE = (i - 1) % 5 + 1;
            s.SINGLE_ENEMY_MODEL = "Fox";
            stages.push_back(s);
        }
        stageAsset.Build(stages);
        using B = eBuffType;
        // The rows cover each price type with and without buffs. Characters 1 and 2 are free and
        // share only Freeze, so switching between them changes which of the other buffs apply.
        characterAsset.Build({Character(1, ePriceType::Free, 0, B::Freeze, B::LimitTime),
                              Character(2, ePriceType::Free, 0, B::Freeze, B::Coin, B::Reward),
                              Character(3, ePriceType::Gold, 500, B::LimitTime),
                              Character(4, ePriceType::Ads, 3, B::Coin), Character(5, ePriceType::Gold, 800),
                              Character(6, ePriceType::Ads, 2)});
        const float limitPercent[] = {1.0f, 1.2f, 1.25f, 1.3f, 1.4f, 1.5f};
        const float rewardPercent[] = {1.0f, 1.05f, 1.2f, 1.3f, 1.5f, 2.0f};
        std::vector<TableBuffJson> buffs;
        // Row 0 gives the effect without a buff, rows 1 to 5 are the levels. The prices rise by
        // 100, 110, 120 and 130 per level, so a getter that read another buff's column would
        // return a visibly different number.
        for (int level = 0; level <= 5; ++level) {
            TableBuffJson b;
            b.BUFF_INDEX = level;
            b.FREEZE_TIME = 2.f + 0.5f * static_cast<float>(level);
            b.FREEZE_BUFF_PRICE = 100 * level;
            b.LIMIT_TIME_PERCENT = limitPercent[level];
            b.LIMIT_TIME_BUFF_PRICE = 110 * level;
            b.COIN_PER_GOLD = 5 + level;
            b.COIN_PER_GOLD_BUFF_PRICE = 120 * level;
            b.REWARD_PERCENT = rewardPercent[level];
            b.REWARD_PERCENT_BUFF_PRICE = 130 * level;
            buffs.push_back(b);
        }
        buffAsset.Build(buffs);
    }
    void SetUp() override {
        // The list is global and would otherwise still hold the previous test's events.
        g_events.clear();
        DataHooks() = RecordingHooks();
    }
    // Empties the hooks so that the recording ones do not stay in place for tests elsewhere in the
    // same program.
    void TearDown() override { DataHooks() = {}; }

    // The assets are set before the object's creation hook runs, as a scene would.
    GameDataManager* Create() {
        // Start-up waits until this scope closes. That happens on leaving the function, so the
        // manager has loaded its tables by the time the caller holds the pointer.
        eng::World::ConstructionScope scope(world);
        auto* gdm = world.CreateGameObject("GameData")->AddComponent<GameDataManager>();
        gdm->AssetStage = &stageAsset;
        gdm->AssetCharacter = &characterAsset;
        gdm->AssetBuff = &buffAsset;
        return gdm;
    }
    eng::PreferenceStore& prefs() { return world.prefs(); }

    eng::World world;
    // The manager is given pointers to these assets, not copies. A test that wants other rows
    // rebuilds the asset before it calls Create.
    Vexor53::TableStageAsset stageAsset;
    Vexor53::TableCharacterAsset characterAsset;
    Vexor53::TableBuffAsset buffAsset;
};

TEST_F(GameDataTest, FirstStartReadsTheDefaults) {
    // Starts from a rate other than the default, so that the 60 read below can only come from
    // creation.
    world.application().setTargetFrameRate(144);
    GameDataManager* gdm = Create();
    EXPECT_EQ(GameDataManager::Instance(), gdm);
    EXPECT_EQ(gdm->Gold(), 0);
    EXPECT_EQ(gdm->Stage(), 1);
    EXPECT_EQ(gdm->StageFailCount(), 0);
    EXPECT_EQ(gdm->BestScore(), 0);
    EXPECT_EQ(gdm->CurrCharacter(), 1);
    EXPECT_EQ(gdm->FreezeBuffLevel(), 1);
    EXPECT_EQ(gdm->LimitTimeBuffLevel(), 1);
    EXPECT_EQ(gdm->CoinBuffLevel(), 1);
    EXPECT_EQ(gdm->RewardBuffLevel(), 1);
    EXPECT_EQ(gdm->FrameRate(), 60);
    EXPECT_EQ(world.application().targetFrameRate(), 60) << "applied at creation";
    EXPECT_FALSE(gdm->IsBgmMute());
    EXPECT_FALSE(gdm->IsSfxMute());
    EXPECT_FALSE(prefs().HasKey("s22characterInven"));
    EXPECT_EQ(gdm->FinalStage(), 30);
    EXPECT_EQ(gdm->FinalBuffLevel(), 5);
    EXPECT_EQ(gdm->GetCharacterDataCount(), 6);
    // Start-up must not call any of the recorded hooks.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(GameDataTest, StoredValuesAreReadBackUnderTheirKeys) {
    // These values go straight into the store and so bypass the setters, which would not let
    // several of them through.
    prefs().SetInt("s22gold", -40);
    prefs().SetInt("s22stage", 0);
    prefs().SetInt("s22stagefailcnt", 3);
    prefs().SetInt("s22bestscore", 77);
    prefs().SetInt("s22framerate", 30);
    prefs().SetInt("s22bgmmute", 1);
    prefs().SetInt("s22sfxmute", 2);
    // Character 2 is free and therefore owned, so creation keeps it as current. It carries both
    // Freeze and Coin, which means the odd levels stored below are really used for the lookups.
    prefs().SetInt("s22character", 2);
    prefs().SetInt("s22freezelevel_char2", 9);
    prefs().SetInt("s22coinlevel_char2", -1);
    GameDataManager* gdm = Create();
    // Out-of-range values already on a device are read as they are.
    EXPECT_EQ(gdm->Gold(), -40);
    EXPECT_EQ(gdm->Stage(), 0);
    EXPECT_EQ(gdm->StageFailCount(), 3);
    EXPECT_EQ(gdm->BestScore(), 77);
    EXPECT_EQ(gdm->FrameRate(), 30);
    EXPECT_EQ(world.application().targetFrameRate(), 30);
    EXPECT_TRUE(gdm->IsBgmMute());
    EXPECT_FALSE(gdm->IsSfxMute()) << "only 1 reads as muted";
    EXPECT_EQ(gdm->CurrCharacter(), 2);
    EXPECT_EQ(gdm->FreezeBuffLevel(), 9);
    EXPECT_EQ(gdm->CoinBuffLevel(), -1);
    EXPECT_EQ(gdm->GetStageData(gdm->Stage()), nullptr);
    // Any level at or above the final one counts as the maximum, so 9 does too and its upgrade
    // price is 0.
    EXPECT_TRUE(gdm->IsMaxFreezeBuffLevel());
    EXPECT_EQ(gdm->GetFreezeBuffUpgradePrice(), 0);
    EXPECT_EQ(gdm->GetBuffAppliedFreezeTime(), 0.f) << "no buff row 9";
    // Without a row the coin rate falls back to 100, while the freeze time falls back to 0.
    EXPECT_EQ(gdm->GetBuffAppliedCoinPerGold(), 100) << "no buff row -1";
}

TEST_F(GameDataTest, WritesFollowTheirRules) {
    GameDataManager* gdm = Create();
    gdm->SetGold(-50);
    // The fallback 99 differs from the expected value, so a key that was never written cannot pass
    // for a stored 0.
    EXPECT_EQ(prefs().GetInt("s22gold", 99), 0);
    gdm->SetGold(1234);
    EXPECT_EQ(gdm->Gold(), 1234);
    // The first text says 0 and not -50: the hook fires after the clamped value is stored.
    EXPECT_EQ(g_events, (std::vector<std::string>{"gold 0", "gold 1234"}));

    struct StageCase {
        int set, stored;
    };
    // Stages are held at 1 or more but have no upper limit: 31 is stored although the table has 30
    // rows.
    for (StageCase c : {StageCase{0, 1}, {1, 1}, {-7, 1}, {2, 2}, {31, 31}}) {
        gdm->SetStage(c.set);
        EXPECT_EQ(prefs().GetInt("s22stage", 99), c.stored) << c.set;
    }
    gdm->SetStageFailCount(-3);
    EXPECT_EQ(gdm->StageFailCount(), 0);
    gdm->SetStageFailCount(4);
    EXPECT_EQ(gdm->StageFailCount(), 4);
    gdm->SetBestScore(50);
    gdm->SetBestScore(20);
    // The lower score of 20 does not replace 50; the best score only rises.
    EXPECT_EQ(gdm->BestScore(), 50);
    gdm->SetCurrCharacter(42);
    // The number is stored as given, with no check that a character 42 exists.
    EXPECT_EQ(prefs().GetInt("s22character", 0), 42);
}

// A clear stores the reward it owes with it; paying moves it into the gold once, at the
// show's end, at a clean quit or at the next creation (after a crash), saturating at the top.
TEST_F(GameDataTest, TheRewardOwedIsStoredWithTheClearAndPaidOnce) {
    prefs().SetInt("s22stagefailcnt", 2);
    prefs().SetInt("s22gold", 10);
    GameDataManager* gdm = Create();
    // One call moves the stage from 1 to 2, clears the fail count and records the debt. The gold
    // stays at 10 and its hook is not called until the debt is paid.
    gdm->StoreClear(150);
    EXPECT_EQ(gdm->Stage(), 2);
    EXPECT_EQ(gdm->StageFailCount(), 0);
    EXPECT_EQ(gdm->RewardOwed(), 150);
    EXPECT_EQ(gdm->Gold(), 10);
    gdm->SetRewardOwed(450);
    // Quitting pays the amount as it stands now: 10 + 450 = 460. Paying again returns 0 and adds
    // no event, which is why the list holds a single entry.
    world.SendApplicationQuit();
    EXPECT_EQ(gdm->Gold(), 460);
    EXPECT_EQ(gdm->RewardOwed(), 0);
    EXPECT_EQ(gdm->PayRewardOwed(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"gold 460"}));

    // A second world stands for the next start of the program, with a debt left in its
    // preferences. Both values must be stored before the manager is created, since creation pays
    // the debt.
    eng::World restarted;
    restarted.prefs().SetInt("s22gold", INT_MAX - 5);
    restarted.prefs().SetInt("s22rewardowed", 100);
    GameDataManager* again = nullptr;
    {
        eng::World::ConstructionScope scope(restarted);
        again = restarted.CreateGameObject("GameData")->AddComponent<GameDataManager>();
        again->AssetStage = &stageAsset;
        again->AssetCharacter = &characterAsset;
        again->AssetBuff = &buffAsset;
    }
    // INT_MAX - 5 plus 100 does not fit an int, so the sum stops at INT_MAX. The debt is cleared
    // in full even so.
    EXPECT_EQ(again->Gold(), INT_MAX);
    EXPECT_EQ(again->RewardOwed(), 0);
}

TEST_F(GameDataTest, SettingsReachTheSoundPlayerAndTheEngineFirst) {
    GameDataManager* gdm = Create();
    gdm->SetIsBgmMute(true);
    gdm->SetIsSfxMute(true);
    gdm->SetIsBgmMute(false);
    // Each "was" part is the value still stored during the call. The last entry, "was on", also
    // shows that the first call had stored its value afterwards.
    EXPECT_EQ(g_events, (std::vector<std::string>{"bgm on was off", "sfx on was off", "bgm off was on"}));
    EXPECT_EQ(prefs().GetInt("s22bgmmute", 9), 0);
    EXPECT_EQ(prefs().GetInt("s22sfxmute", 9), 1);
    gdm->SetFrameRate(30);
    EXPECT_EQ(world.application().targetFrameRate(), 30);
    // The rate is given to the running application and also stored, so that the next creation can
    // apply it again.
    EXPECT_EQ(prefs().GetInt("s22framerate", 0), 30);
}

TEST_F(GameDataTest, MissingHooksAreSkipped) {
    // Empties the hooks that SetUp installed, so each call below has to check for a missing hook
    // before using it.
    DataHooks() = {};
    GameDataManager* gdm = Create();
    gdm->SetGold(10);
    gdm->SetIsBgmMute(true);
    gdm->OnPurchaseCharacter(3);
    EXPECT_TRUE(gdm->HasCharacter(3));
    // Character 3 costs 500 and only 10 gold is there: the purchase is still granted and the gold
    // stops at 0.
    EXPECT_EQ(gdm->Gold(), 0);
}

TEST_F(GameDataTest, BuffLevelWritesAreClampedPerCharacter) {
    GameDataManager* gdm = Create();
    struct Case {
        int set, stored;
    };
    // Levels are held between 1 and 5, the table's final level. Zero and negative levels become 1,
    // 8 becomes 5.
    for (Case c : {Case{0, 1}, {-5, 1}, {3, 3}, {5, 5}, {8, 5}}) {
        gdm->SetFreezeBuffLevel(c.set);
        EXPECT_EQ(prefs().GetInt("s22freezelevel_char1", 0), c.stored) << c.set;
    }
    gdm->SetLimitTimeBuffLevel(2);
    gdm->SetCoinBuffLevel(4);
    gdm->SetRewardBuffLevel(100);
    EXPECT_EQ(prefs().GetInt("s22limittimelevel_char1", 0), 2);
    EXPECT_EQ(prefs().GetInt("s22coinlevel_char1", 0), 4);
    EXPECT_EQ(prefs().GetInt("s22rewardlevel_char1", 0), 5);

    gdm->SetFreezeBuffLevel(2);
    // The level keys are built from the current character at the time of the call. Switching
    // therefore changes which level is read and written, and character 1's level of 2 is found
    // again after switching back.
    gdm->SetCurrCharacter(2);
    EXPECT_EQ(gdm->pfKeyFreezeBuffLevel(), "s22freezelevel_char2");
    EXPECT_EQ(gdm->FreezeBuffLevel(), 1) << "character 2 has its own level";
    gdm->SetFreezeBuffLevel(4);
    EXPECT_EQ(prefs().GetInt("s22freezelevel_char2", 0), 4);
    gdm->SetCurrCharacter(1);
    EXPECT_EQ(gdm->FreezeBuffLevel(), 2);
    EXPECT_EQ(gdm->pfKeyLimitTimeBuffLevel(), "s22limittimelevel_char1");
    EXPECT_EQ(gdm->pfKeyCoinBuffLevel(), "s22coinlevel_char1");
    EXPECT_EQ(gdm->pfKeyRewardBuffLevel(), "s22rewardlevel_char1");
}

TEST_F(GameDataTest, UpgradePriceIsTheNextRowsPriceUntilTheFinalLevel) {
    GameDataManager* gdm = Create();
    gdm->SetFreezeBuffLevel(2);
    // The price of an upgrade sits in the row being moved to: from level 2 it is row 3's price, 3
    // x 100 = 300.
    EXPECT_EQ(gdm->GetFreezeBuffUpgradePrice(), 300);
    EXPECT_FALSE(gdm->IsMaxFreezeBuffLevel());
    gdm->SetLimitTimeBuffLevel(4);
    EXPECT_EQ(gdm->GetLimitTimeBuffUpgradePrice(), 550);
    EXPECT_EQ(gdm->GetCoinBuffUpgradePrice(), 240) << "level 1 by default: row 2's price";
    EXPECT_EQ(gdm->GetRewardBuffUpgradePrice(), 260);
    gdm->SetFreezeBuffLevel(5);
    EXPECT_TRUE(gdm->IsMaxFreezeBuffLevel());
    EXPECT_EQ(gdm->GetFreezeBuffUpgradePrice(), 0);
    gdm->SetCoinBuffLevel(5);
    gdm->SetRewardBuffLevel(5);
    gdm->SetLimitTimeBuffLevel(5);
    EXPECT_TRUE(gdm->IsMaxCoinBuffLevel());
    EXPECT_TRUE(gdm->IsMaxRewardBuffLevel());
    EXPECT_TRUE(gdm->IsMaxLimitTimeBuffLevel());

    struct Case {
        bool isMax;
        int level, freeze, limit, coin, reward;
    };
    // The maximum flag wins over the level: level 3 costs 400 without it and 0 with it. Level 5
    // would need row 6, which does not exist, so the price is 0. Level -1 leads to row 0, whose
    // prices are 0 here, and the largest int must give 0 without overflowing when the next row is
    // worked out.
    for (Case c : {Case{false, 0, 100, 110, 120, 130}, Case{false, 3, 400, 440, 480, 520}, Case{true, 3, 0, 0, 0, 0},
                   Case{false, 5, 0, 0, 0, 0}, Case{false, -1, 0, 0, 0, 0}, Case{false, -2, 0, 0, 0, 0},
                   Case{false, 2147483647, 0, 0, 0, 0}}) {
        EXPECT_EQ(gdm->GetFreezeBuffUpgradePrice(c.isMax, c.level), c.freeze) << c.level;
        EXPECT_EQ(gdm->GetLimitTimeBuffUpgradePrice(c.isMax, c.level), c.limit) << c.level;
        EXPECT_EQ(gdm->GetCoinBuffUpgradePrice(c.isMax, c.level), c.coin) << c.level;
        EXPECT_EQ(gdm->GetRewardBuffUpgradePrice(c.isMax, c.level), c.reward) << c.level;
    }
}

TEST_F(GameDataTest, BuffEffectsUseTheLevelOfCarriedBuffsAndRowZeroOtherwise) {
    GameDataManager* gdm = Create();  // character 1 carries Freeze and LimitTime
    EXPECT_EQ(gdm->GetBuffAppliedFreezeTime(), 2.5f);
    EXPECT_EQ(gdm->GetBuffAppliedLimitTime(45), 54) << "1.2 x 45";
    gdm->SetLimitTimeBuffLevel(2);
    EXPECT_EQ(gdm->GetBuffAppliedLimitTime(45), 56) << "1.25 x 45 = 56.25, rounded down";
    // -3 x 1.25 = -3.75. Cutting off the decimals would give -3; rounding down gives -4.
    EXPECT_EQ(gdm->GetBuffAppliedLimitTime(-3), -4) << "rounded towards negative infinity";
    // Levels can be stored for buffs the character does not carry, but the effects below ignore
    // them.
    gdm->SetCoinBuffLevel(4);
    gdm->SetRewardBuffLevel(3);
    EXPECT_EQ(gdm->GetBuffAppliedCoinPerGold(), 5) << "character 1 has no Coin buff: row 0, whatever its level";
    EXPECT_EQ(gdm->GetBuffAppliedRewardGold(333), 333);
    EXPECT_TRUE(gdm->HasBuffFromCurrCharacter(eBuffType::LimitTime));
    EXPECT_FALSE(gdm->HasBuffFromCurrCharacter(eBuffType::Coin));

    gdm->SetCurrCharacter(2);  // Freeze, Coin, Reward
    gdm->SetCoinBuffLevel(4);
    // Character 2 carries Coin, so its own level 4 counts: 5 + 4 = 9.
    EXPECT_EQ(gdm->GetBuffAppliedCoinPerGold(), 9);
    EXPECT_EQ(gdm->GetBuffAppliedRewardGold(100), 104) << "1.05 x 100 is 104.999992 in 32-bit arithmetic";
    // The stored factor 1.3 is slightly too small. Times 100, the nearest 32-bit value is exactly
    // 130; times 90, floats lie closer together and the result stays just under 117. The same
    // level therefore gives a full 130 but only 116.
    gdm->SetRewardBuffLevel(3);
    EXPECT_EQ(gdm->GetBuffAppliedRewardGold(100), 130);
    EXPECT_EQ(gdm->GetBuffAppliedRewardGold(90), 116) << "116.999992";
    EXPECT_EQ(gdm->GetBuffAppliedLimitTime(45), 45) << "row 0's factor 1.0";
    EXPECT_TRUE(gdm->HasBuffFromCharacter(eBuffType::Reward, 2));
    EXPECT_FALSE(gdm->HasBuffFromCharacter(eBuffType::Reward, 3));
    EXPECT_FALSE(gdm->HasBuffFromCharacter(eBuffType::Coin, 99));
}

TEST_F(GameDataTest, BuffProductsAreFlooredIn32BitFloat) {
    Vexor53::TableBuffJson row0;
    row0.LIMIT_TIME_PERCENT = 1.05f;
    row0.REWARD_PERCENT = 1e10f;
    // Row 0 is the only row and character 5 has no buffs, so both products use these factors.
    buffAsset.Build({row0});
    GameDataManager* gdm = Create();
    gdm->SetCurrCharacter(5);  // carries no buff
    EXPECT_EQ(gdm->GetBuffAppliedLimitTime(60), 62) << "62.9999962 rounds down";
    // The product is about 1e13, far above the largest int. Converting such a float to int is
    // undefined in C++, so the limit has to apply before the conversion.
    EXPECT_EQ(gdm->GetBuffAppliedRewardGold(1000), 2147483647) << "saturates instead of overflowing";
}

TEST_F(GameDataTest, StageLookupWrapsThroughTheNineStagesBeforeTheLast) {
    GameDataManager* gdm = Create();
    struct Case {
        int stage;
        int row;  // STAGE_INDEX read, 0 for none
    };
    // Past stage 30 the row is 21 plus the remainder of the stage divided by 9. Stage 31 leaves 4
    // and reads row 25, so the cycle does not begin at 21; stage 36 leaves 0 and reads row 21; the
    // largest int leaves 1 and reads row 22. Stages below 1 have no row. The smallest int is
    // written as a subtraction because its positive digits do not fit an int.
    for (Case c : {Case{1, 1}, {30, 30}, {31, 25}, {35, 29}, {36, 21}, {39, 24}, {40, 25}, {44, 29}, {45, 21},
                   {2147483647, 22}, {0, 0}, {-1, 0}, {-2147483647 - 1, 0}}) {
        const Vexor53::TableStage* s = gdm->GetStageData(c.stage);
        EXPECT_EQ(s ? s->STAGE_INDEX : 0, c.row) << "stage " << c.stage;
    }
    gdm->SetStage(36);
    ASSERT_NE(gdm->GetCurrStageData(), nullptr);
    EXPECT_EQ(gdm->GetCurrStageData()->STAGE_INDEX, 21);
    // The mode comes from the wrapped row: row 21 has mode (21 - 1) % 5 + 1 = 1.
    EXPECT_EQ(gdm->GetCurrStageMode(), eStageMode::Chaser);
    gdm->SetStage(3);
    EXPECT_EQ(gdm->GetCurrStageMode(), eStageMode::Race);
}

TEST_F(GameDataTest, StageLookupByPositionNotByIndexField) {
    auto rows = stageAsset.GetDataArray();
    // The second row now claims to be stage 77 but is still found as stage 2. The order of the
    // rows is thus what gives a stage its number.
    rows[1].STAGE_INDEX = 77;
    stageAsset.Build(rows);
    GameDataManager* gdm = Create();
    ASSERT_NE(gdm->GetStageData(2), nullptr);
    EXPECT_EQ(gdm->GetStageData(2)->STAGE_INDEX, 77);
}

TEST_F(GameDataTest, OwnershipFreeCharactersAndTheInventoryText) {
    GameDataManager* gdm = Create();
    // Free characters are owned without being in the inventory text; the others need an entry
    // there.
    EXPECT_TRUE(gdm->HasCharacter(1));
    EXPECT_TRUE(gdm->HasCharacter(2));
    EXPECT_FALSE(gdm->HasCharacter(3));
    EXPECT_FALSE(gdm->HasCharacter(7));
    prefs().SetString("s22characterInven", "");
    EXPECT_FALSE(gdm->HasCharacter(3));
    // The text holds the indices side by side without separators, so "45" stands for characters 4
    // and 5.
    prefs().SetString("s22characterInven", "45");
    EXPECT_TRUE(gdm->HasCharacter(4));
    EXPECT_TRUE(gdm->HasCharacter(5));
    EXPECT_FALSE(gdm->HasCharacter(6));
    EXPECT_TRUE(gdm->HasCharacter(45)) << "membership is a substring test on the stored text";
    EXPECT_EQ(gdm->GetCharacterData(6)->PRICE, 2);
    EXPECT_EQ(gdm->GetCharacterData(7), nullptr);
    EXPECT_EQ(gdm->GetCharacterData(0), nullptr);
    // Numbers outside the table give a null pointer, including the smallest int, where subtracting
    // 1 for a position would overflow.
    EXPECT_EQ(gdm->GetCharacterData(-2147483647 - 1), nullptr);
    EXPECT_EQ(gdm->GetCurrCharacterData()->CHARACTER_INDEX, 1);
}

TEST_F(GameDataTest, BuyingAppendsToTheInventoryOnceAndChargesGoldPricesOnly) {
    GameDataManager* gdm = Create();
    gdm->SetGold(800);
    // Drops the event that SetGold has just recorded, so the list below holds only what the
    // purchase does.
    g_events.clear();
    int callbacks = 0;
    gdm->OnPurchaseCharacter(3, [&] {
        ++callbacks;
        g_events.push_back("callback");
    });
    EXPECT_EQ(gdm->Gold(), 300);
    EXPECT_EQ(callbacks, 1);
    // The sounds come first and the caller's function last, once gold and inventory are settled.
    // The gold hook fires twice because the charge, 800 - 500 = 300, reports itself and a general
    // refresh follows. A purchase without a charge shows only one gold event, as in the advert
    // test.
    EXPECT_EQ(g_events, (std::vector<std::string>{"sound 11 0", "sound 52 1.4", "gold 300", "gold 300", "player",
                                                  "hello", "callback"}));
    gdm->OnPurchaseCharacter(6);  // an advert-priced character: granted without gold change
    EXPECT_EQ(prefs().GetString("s22characterInven"), "36");
    EXPECT_EQ(gdm->Gold(), 300);
    // Character 1 already counts as owned for being free, yet it is appended. The test for a
    // repeated purchase therefore goes by the inventory text and not by HasCharacter.
    gdm->OnPurchaseCharacter(1);  // Free: also granted as asked, without gold change
    EXPECT_EQ(prefs().GetString("s22characterInven"), "361");
    EXPECT_EQ(gdm->Gold(), 300);

    g_events.clear();
    gdm->OnPurchaseCharacter(3, [&] { ++callbacks; });
    EXPECT_TRUE(g_events.empty()) << "owning it already: no sound, no charge, no refresh";
    // The second caller's function is not run either: the count stays at 1.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(gdm->Gold(), 300);
    EXPECT_EQ(prefs().GetString("s22characterInven"), "361");

    gdm->OnPurchaseCharacter(9);  // no such row
    EXPECT_TRUE(g_events.empty());
}

TEST_F(GameDataTest, BuyingThreeThenFiveStoresTheirDigits) {
    GameDataManager* gdm = Create();
    gdm->SetGold(10000);
    gdm->OnPurchaseCharacter(3);
    gdm->OnPurchaseCharacter(5);
    // The digits stand in the order of purchase.
    EXPECT_EQ(prefs().GetString("s22characterInven"), "35");
    EXPECT_EQ(gdm->Gold(), 10000 - 500 - 800);
    EXPECT_TRUE(gdm->HasCharacter(3));
    EXPECT_TRUE(gdm->HasCharacter(5));
}

TEST_F(GameDataTest, AGoldPriceAboveTheBalanceLeavesZero) {
    GameDataManager* gdm = Create();
    gdm->SetGold(100);
    // The purchase does not compare the price of 800 with the balance; the gold setter's lower
    // limit is what turns 100 - 800 into 0.
    gdm->OnPurchaseCharacter(5);
    EXPECT_EQ(gdm->Gold(), 0);
}

TEST_F(GameDataTest, AdvertsCountTowardsACharacterUntilItsPrice) {
    GameDataManager* gdm = Create();
    // Character 4's price of 3 means three adverts. The first two only raise the stored count and
    // refresh the player.
    gdm->OnCompleteRewardedAdsForCharacterBuying(4);
    gdm->OnCompleteRewardedAdsForCharacterBuying(4);
    EXPECT_EQ(gdm->GetAdsViewCountForCharacter(4), 2);
    EXPECT_EQ(prefs().GetInt("s22characterAdsCnt4", 0), 2);
    EXPECT_FALSE(gdm->HasCharacter(4));
    EXPECT_EQ(g_events, (std::vector<std::string>{"player", "player"}));

    g_events.clear();
    // The third advert reaches the price and runs the normal purchase. No gold is taken, and the
    // player hook fires once, as part of that purchase.
    gdm->OnCompleteRewardedAdsForCharacterBuying(4);
    EXPECT_EQ(gdm->GetAdsViewCountForCharacter(4), 3);
    EXPECT_TRUE(gdm->HasCharacter(4));
    EXPECT_EQ(g_events, (std::vector<std::string>{"sound 11 0", "sound 52 1.4", "gold 0", "player", "hello"}));

    g_events.clear();
    gdm->OnCompleteRewardedAdsForCharacterBuying(4);
    EXPECT_EQ(gdm->GetAdsViewCountForCharacter(4), 4) << "the count is not reset";
    EXPECT_TRUE(g_events.empty()) << "already owned: the purchase returns at once";
    EXPECT_EQ(prefs().GetString("s22characterInven"), "4");

    gdm->OnCompleteRewardedAdsForCharacterBuying(3);  // priced in gold
    gdm->OnCompleteRewardedAdsForCharacterBuying(8);  // no row
    // A character priced in gold or without a row gets no advert count, so no key is created for
    // it.
    EXPECT_FALSE(prefs().HasKey("s22characterAdsCnt3"));
    EXPECT_FALSE(prefs().HasKey("s22characterAdsCnt8"));
    EXPECT_EQ(gdm->GetAdsViewCountForCharacter(3), 0);
}

TEST_F(GameDataTest, AStoredAdvertCountAtTheTopOfTheRangeDoesNotOverflow) {
    // One more advert would overflow this count. It must stay at the top of the range, which is
    // still above the price of 2, so the character is granted.
    prefs().SetInt("s22characterAdsCnt6", 2147483647);
    GameDataManager* gdm = Create();
    gdm->OnCompleteRewardedAdsForCharacterBuying(6);
    EXPECT_EQ(gdm->GetAdsViewCountForCharacter(6), 2147483647);
    EXPECT_TRUE(gdm->HasCharacter(6));
}

TEST_F(GameDataTest, CreationMakesTheHighestOwnedCharacterCurrent) {
    // Character 6 is neither free nor in the inventory, so creation has to replace it. Owned are
    // 1, which is free, and 2 and 4 from the text; the highest of them is taken.
    prefs().SetInt("s22character", 6);
    prefs().SetString("s22characterInven", "24");
    characterAsset.Build({Character(1, ePriceType::Free, 0), Character(2, ePriceType::Gold, 10),
                          Character(3, ePriceType::Gold, 10), Character(4, ePriceType::Ads, 1),
                          Character(5, ePriceType::Gold, 10), Character(6, ePriceType::Gold, 10)});
    GameDataManager* gdm = Create();
    EXPECT_EQ(gdm->CurrCharacter(), 4);
}

TEST_F(GameDataTest, CreationKeepsAnOwnedCurrentCharacterAndOneWhenNoneIsOwned) {
    // Character 3 costs gold in the default table, so it counts as owned only through the stored
    // text.
    prefs().SetInt("s22character", 3);
    prefs().SetString("s22characterInven", "3");
    EXPECT_EQ(Create()->CurrCharacter(), 3);
}

TEST_F(GameDataTest, CreationLeavesTheCharacterWhenNothingIsOwned) {
    prefs().SetInt("s22character", 5);
    // Neither row is free and the inventory is empty, so there is nothing to switch to. The stored
    // 5 stays although this table has only two rows.
    characterAsset.Build({Character(1, ePriceType::Gold, 10), Character(2, ePriceType::Ads, 1)});
    EXPECT_EQ(Create()->CurrCharacter(), 5);
}

TEST_F(GameDataTest, ACurrentCharacterWithoutARowCarriesNoBuff) {
    prefs().SetInt("s22character", 9);
    prefs().SetString("s22characterInven", "9");
    // With a buff this level would give 5 + 3 = 8 coins. Character 9 has no row and so no buffs,
    // and row 0's 5 applies.
    prefs().SetInt("s22coinlevel_char9", 3);
    GameDataManager* gdm = Create();
    EXPECT_EQ(gdm->CurrCharacter(), 9) << "still in the inventory, so kept";
    EXPECT_EQ(gdm->GetCurrCharacterData(), nullptr);
    EXPECT_EQ(gdm->GetBuffAppliedCoinPerGold(), 5) << "row 0";
    EXPECT_EQ(gdm->GetBuffAppliedFreezeTime(), 2.f);
}

TEST_F(GameDataTest, ADuplicateKeyIsLoggedAndLeavesTheLaterTablesUnloaded) {
    auto chars = characterAsset.GetDataArray();
    // The third row takes the index of the second, which makes 2 a duplicate key.
    chars[2].CHARACTER_INDEX = 2;
    characterAsset.Build(chars);
    std::vector<std::string> logged;
    eng::Log::Capture(&logged);
    GameDataManager* gdm = Create();
    // Capturing ends here because the log must not keep a pointer to a vector that is destroyed
    // with the test.
    eng::Log::Capture(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "[TableCharacterManager] 이미 정의된 ID:2 입니다.");
    // The stage table itself was loaded, as the count of 30 below shows, but the manager takes its
    // own lists only after all tables have loaded. That is why stage 1 has no data and the coin
    // rate is the fallback of 100.
    EXPECT_EQ(gdm->FinalStage(), 0) << "no list is taken when loading stops";
    EXPECT_EQ(gdm->GetCharacterDataCount(), 0);
    EXPECT_EQ(gdm->FinalBuffLevel(), 0);
    EXPECT_EQ(Vexor53::TableStageManager::Instance()->Count(), 30) << "the stage table loaded before the fault";
    EXPECT_EQ(gdm->GetStageData(1), nullptr);
    EXPECT_EQ(gdm->GetBuffAppliedCoinPerGold(), 100);
}

TEST_F(GameDataTest, WithoutAssetsTheBuiltInTablesAreLoaded) {
    GameDataManager* gdm;
    {
        // No asset is set before the inner block closes and start-up runs, so the manager has to
        // use the shipped tables. The expected numbers are read from those tables, so the test
        // still holds when their rows change.
        eng::World::ConstructionScope scope(world);
        gdm = world.CreateGameObject("GameData")->AddComponent<GameDataManager>();
    }
    EXPECT_EQ(gdm->FinalStage(), static_cast<int>(Vexor53::ShippedTableStageAsset().GetDataArray().size()));
    EXPECT_EQ(gdm->GetCharacterDataCount(),
              static_cast<int>(Vexor53::ShippedTableCharacterAsset().GetDataArray().size()));
    // The final level is the index of the last buff row, so those rows must be in ascending order.
    EXPECT_EQ(gdm->FinalBuffLevel(), Vexor53::ShippedTableBuffAsset().GetDataArray().back().BUFF_INDEX);
    EXPECT_TRUE(gdm->HasCharacter(gdm->CurrCharacter()));
}

}  // namespace
