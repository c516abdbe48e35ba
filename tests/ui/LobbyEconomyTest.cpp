/*
 * Drives the lobby as a player would, by pressing its buttons and stepping frames, then checks the
 * gold, levels, labels, sounds and preferences that result. Most cases build a Lobby, which wraps
 * a StageFixture whose preferences are written before the managers exist, and then read
 * GameUIManager for what is displayed and GameDataManager for what is held. Adverts come from the
 * scripted network and finish some frames after the press, so AdvertDone() has to run before their
 * effect is checked. The roulette and held-button cases need no scene and run in a bare
 * eng::World.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "platform/Log.h"
#include "services/GameAdsHelper.h"
#include "tests/support/StageFixture.h"
#include "tests/ui/UiTestTables.h"
#include "ui/BuffButtonCtrl.h"
#include "ui/GameUIManager.h"
#include "ui/PressedEventTrigger.h"
#include "ui/VexorTweenRoulette.h"

namespace {

using namespace uitest;

// A null reference counts as not shown. The check is on the whole hierarchy, so an active control
// inside a hidden panel is not shown either.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
// Gives false for a null object, an object without a Button, or a click the button did not take,
// so ASSERT_TRUE(Press(...)) stops a test at the control that failed instead of at a later
// mismatch.
bool Press(eng::GameObject* go) {
    eng::Button* b = go ? go->GetComponent<eng::Button>() : nullptr;
    return b && b->Click();
}
bool Press(const eng::Ref<eng::GameObject>& go) { return Press(go.get()); }

// The shipped buff table with the coin buff's next levels priced 300 (to 3), 400 (to 4)
// and 500 (to 5).
const Vexor53::TableBuffAsset& CoinPrices() {
    // Static because Lobby hands the scene a pointer to this table: it has to outlive each scene
    // built from it.
    static const Vexor53::TableBuffAsset asset = [] {
        Vexor53::TableBuffAsset a = Vexor53::ShippedTableBuffAsset();
        std::vector<Vexor53::TableBuffJson> rows = a.GetDataArray();
        // The row index is the level being bought, not the level held: at level 2 the button shows
        // rows[3], which is 300.
        rows[3].COIN_PER_GOLD_BUFF_PRICE = 300;
        rows[4].COIN_PER_GOLD_BUFF_PRICE = 400;
        rows[5].COIN_PER_GOLD_BUFF_PRICE = 500;
        a.Build(rows);
        return a;
    }();
    return asset;
}

// A scene in the lobby with a given amount of gold. ui and data point into the scene that f owns,
// so they are valid only as long as f is.
struct Lobby {
    std::unique_ptr<StageFixture> f;
    GameUIManager* ui = nullptr;
    GameDataManager* data = nullptr;
    explicit Lobby(int gold, std::function<void(eng::PreferenceStore&)> prefs = nullptr) {
        f = std::make_unique<StageFixture>(StageFixture::Options{
            .stage = 1,
            .character = kCoinOnly,
            .prefs = [gold, prefs](eng::PreferenceStore& p) {
                // Gold is stored first, so a test's own preferences run last and could replace it.
                p.SetInt("s22gold", gold);
                if (prefs) prefs(p);
            },
            .scene = {.buffAsset = &CoinPrices()}});
        ui = f->scene().ui.get();
        data = f->scene().data.get();
        // Waits for a loaded advert so that free offers can be made and taken from the first
        // press. EXPECT is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(f->WaitForRewardedAdvert());
    }
    // Steps until no advert request is open, for at most 5 seconds. It is also true at once when
    // none was opened, so the caller still has to check the effect.
    bool AdvertDone() { return f->RunUntil([&] { return !f->scene().ads->IsRequestOpen(); }, 5.f); }
    BuffButtonCtrl& Coin() { return *ui->BuffCoinCtrl; }
};

TEST(LobbyBuffs, AGoldUpgradeThatLeavesTooLittleOffersTheNextForAnAdvert) {
    Lobby l(500, [](eng::PreferenceStore& p) { p.SetInt("s22coinlevel_char1", 2); });
    EXPECT_EQ(l.Coin().TxtLevel->text, "Lv.2");
    EXPECT_EQ(l.Coin().TxtPrice->text, "300");

    struct Step {
        const char* what;
        int level;
        int gold;
        const char* price;
        bool adsIcon;
    };
    ASSERT_TRUE(Press(l.Coin().gameObject()));
    // Counted after the gold upgrade has played its sound, so the later "+ 1" stands for the
    // advert upgrade alone.
    const int upgrades = l.f->PlayCount(SoundType::UpgradeBuff);
    // 500 - 300 leaves 200, less than the 400 for level 4, so the next level is offered for an
    // advert.
    const Step afterGold{"gold upgrade", 3, 200, "FREE", true};
    EXPECT_EQ(l.data->CoinBuffLevel(), afterGold.level);
    EXPECT_EQ(l.data->Gold(), afterGold.gold);
    EXPECT_EQ(l.Coin().TxtPrice->text, afterGold.price);
    EXPECT_TRUE(l.Coin().GoAdsIcon->activeSelf());
    EXPECT_FALSE(l.Coin().GoGoldIcon->activeSelf());
    EXPECT_EQ(l.ui->TxtGoldList[0]->text, "200");

    // This press only opens the advert; the level moves from 3 to 4 when the request has closed.
    ASSERT_TRUE(Press(l.Coin().gameObject()));
    EXPECT_EQ(l.data->CoinBuffLevel(), 3) << "the free level waits for the advert";
    ASSERT_TRUE(l.AdvertDone());
    EXPECT_EQ(l.data->CoinBuffLevel(), 4);
    EXPECT_EQ(l.data->Gold(), 200) << "an advert upgrade costs no gold";
    EXPECT_EQ(l.f->PlayCount(SoundType::UpgradeBuff), upgrades + 1);
    EXPECT_EQ(l.ui->PendingFreeBuff(), eBuffType::None);
    // 200 is short of 500 as well, yet no second free offer follows an advert upgrade: the price
    // comes back in red with the gold icon.
    EXPECT_EQ(l.Coin().TxtPrice->text, "500");
    EXPECT_EQ(l.Coin().TxtPrice->color, eng::Color::Red());
    EXPECT_TRUE(l.Coin().GoGoldIcon->activeSelf());

    // Not enough gold for level 5: nothing changes.
    ASSERT_TRUE(Press(l.Coin().gameObject()));
    EXPECT_EQ(l.data->CoinBuffLevel(), 4);
    EXPECT_EQ(l.f->PlayCount(SoundType::LeakGold), 1);
    EXPECT_FALSE(l.f->scene().ads->IsRequestOpen());
}

TEST(LobbyBuffs, LobbyEntryAndBrowsingClearAPendingFreeOffer) {
    // Each way of dropping the offer gets its own Lobby, so the second pass starts again from 500
    // gold and level 2.
    for (bool browse : {false, true}) {
        Lobby l(500, [](eng::PreferenceStore& p) { p.SetInt("s22coinlevel_char1", 2); });
        ASSERT_TRUE(Press(l.Coin().gameObject()));
        ASSERT_EQ(l.ui->PendingFreeBuff(), eBuffType::Coin);
        if (browse) {
            // Next and then previous ends on the same character, so the price read below belongs
            // to the same buff.
            ASSERT_TRUE(Press(l.ui->GoNextPlayerBtn));
            ASSERT_TRUE(Press(l.ui->GoPrevPlayerBtn));
        } else {
            l.f->main().OnLobbyEnter();
        }
        EXPECT_EQ(l.ui->PendingFreeBuff(), eBuffType::None);
        // Gold is still 200, too little for 400, but the plain price is back: the offer belongs to
        // the moment of the upgrade and is not worked out again from the gold.
        EXPECT_EQ(l.Coin().TxtPrice->text, "400");
    }
}

TEST(LobbyBuffs, MaxLevelAndLockedCharactersRefuse) {
    Lobby l(100000, [](eng::PreferenceStore& p) { p.SetInt("s22coinlevel_char1", 999); });
    const int finalLevel = l.data->FinalBuffLevel();
    EXPECT_EQ(l.data->CoinBuffLevel(), 999) << "a stored level is read as it is";
    // Makes sure 999 really lies beyond the last level; otherwise "MAX" would say nothing about
    // levels that are too high.
    EXPECT_GT(999, finalLevel);
    EXPECT_EQ(l.Coin().TxtLevel->text, "MAX") << "and counts as the final level";
    EXPECT_EQ(l.Coin().TxtPrice->text, "-");
    // The button still takes the press at the final level; the refusal shows as its own sound and
    // untouched gold.
    ASSERT_TRUE(Press(l.Coin().gameObject()));
    EXPECT_EQ(l.f->PlayCount(SoundType::AlreadyMaxBuff), 1);
    EXPECT_EQ(l.data->Gold(), 100000);

    l.data->SetCurrCharacter(kGoldPriced);  // not owned: the upgrade does nothing at all
    // Setting the character changes the data only, so the screens are told separately.
    l.ui->OnChangePlayer();
    const int clicks = l.f->PlayCount(SoundType::Click);
    // Calls the handler directly, so the refusal is tested in the handler itself and does not
    // depend on the button being visible.
    l.ui->OnClickUpgradeRewardBuff();
    EXPECT_EQ(l.data->RewardBuffLevel(), 1);
    EXPECT_EQ(l.f->PlayCount(SoundType::Click), clicks);
    EXPECT_EQ(l.data->Gold(), 100000);
}

TEST(LobbyCharacters, BuyingForGoldAndByAdverts) {
    Lobby l(900);
    // Kept only to compare addresses; the unit may be gone after browsing, so it must not be
    // dereferenced.
    const PlayerUnit* first = l.f->player();
    ASSERT_TRUE(Press(l.ui->GoNextPlayerBtn));
    ASSERT_TRUE(Press(l.ui->GoNextPlayerBtn));
    EXPECT_NE(l.f->player(), first) << "browsing builds the player unit of the new character";
    EXPECT_NE(l.f->player(), nullptr);
    ASSERT_EQ(l.data->CurrCharacter(), kGoldPriced);
    EXPECT_FALSE(Shown(l.ui->GoGameStartBtn));
    ASSERT_TRUE(Shown(l.ui->GoPlayerGoldBuyingBtn));
    EXPECT_EQ(l.ui->TxtPriceGold->text, "800");
    ASSERT_TRUE(Press(l.ui->GoPlayerGoldBuyingBtn));
    EXPECT_TRUE(l.data->HasCharacter(kGoldPriced));
    // 900 - 800 = 100. The adverts further down must leave this amount alone.
    EXPECT_EQ(l.data->Gold(), 100);
    EXPECT_TRUE(Shown(l.ui->GoGameStartBtn));

    ASSERT_TRUE(Press(l.ui->GoNextPlayerBtn));
    ASSERT_EQ(l.data->CurrCharacter(), kAdsPriced);
    ASSERT_TRUE(Shown(l.ui->GoPlayerAdsBuyingBtn));
    EXPECT_EQ(l.ui->TxtPriceAds->text, "0/3");
    // One advert closed early: it still counts, as every outcome of this offer does.
    l.f->Ads()->Push(eng::ads::AdKind::Rewarded, eng::ads::ScriptedFill::CloseBeforeReward);
    for (int watched = 1; watched <= 3; ++watched) {
        // Each showing uses up the loaded advert, so the next one has to be ready before the
        // button is pressed again.
        ASSERT_TRUE(l.f->WaitForRewardedAdvert(3.f)) << watched;
        ASSERT_TRUE(Press(l.ui->GoPlayerAdsBuyingBtn));
        ASSERT_TRUE(l.AdvertDone());
        // The game clock must be running at normal speed again after each advert, the one closed
        // early included.
        EXPECT_EQ(l.f->world().time().timeScale, 1.f);
        // The third advert unlocks the character and hides this button, so the count is read only
        // for "1/3" and "2/3".
        if (watched < 3) {
            EXPECT_EQ(l.ui->TxtPriceAds->text, std::to_string(watched) + "/3");
        }
    }
    EXPECT_TRUE(l.data->HasCharacter(kAdsPriced));
    EXPECT_FALSE(Shown(l.ui->GoPlayerAdsBuyingBtn));
    EXPECT_TRUE(Shown(l.ui->GoGameStartBtn));
    EXPECT_EQ(l.data->Gold(), 100);
}

TEST(LobbyCharacters, TooLittleGoldOnlyPlaysTheLeakSound) {
    Lobby l(500);
    l.data->SetCurrCharacter(kGoldPriced);
    l.ui->OnChangePlayer();
    EXPECT_EQ(l.ui->TxtPriceGold->color, eng::Color::Red());
    // The baseline shows that a refused purchase plays LeakGold in place of the usual click, not
    // in addition to it.
    const int clicks = l.f->PlayCount(SoundType::Click);
    ASSERT_TRUE(Press(l.ui->GoPlayerGoldBuyingBtn));
    EXPECT_EQ(l.f->PlayCount(SoundType::LeakGold), 1);
    EXPECT_EQ(l.f->PlayCount(SoundType::Click), clicks);
    EXPECT_FALSE(l.data->HasCharacter(kGoldPriced));
    EXPECT_EQ(l.data->Gold(), 500);
}

// The back key, polled once per frame: the open alert first, then the settings panel, then
// (outside play) the question before quitting.
TEST(LobbyBackKey, ClosesTheTopPanelOrAsksBeforeQuitting) {
    struct Case {
        bool alert, settings, playing;
        bool alertAfter, settingsAfter;
    };
    // One back press per row. With both panels open only the alert closes and the settings stay;
    // with nothing open the lobby raises the alert, while a run in play does not.
    const Case cases[] = {
        {true, false, false, false, false}, {true, true, false, false, true}, {false, true, false, false, false},
        {false, false, false, true, false}, {false, false, true, false, false}, {false, true, true, false, false},
    };
    for (const Case& c : cases) {
        Lobby l(0);
        if (c.playing) l.f->PressStart();
        // The panels are set after the start, so whatever starting a run does to them cannot
        // disturb the case.
        l.ui->GoExitAlertUI->SetActive(c.alert);
        l.ui->GoSettingUI->SetActive(c.settings);
        l.f->world().input().PressBack();
        l.f->Step();
        const std::string where = std::string("alert ") + (c.alert ? "open" : "closed") + ", settings " +
                                  (c.settings ? "open" : "closed") + (c.playing ? ", playing" : ", lobby");
        EXPECT_EQ(l.ui->GoExitAlertUI->activeSelf(), c.alertAfter) << where;
        EXPECT_EQ(l.ui->GoSettingUI->activeSelf(), c.settingsAfter) << where;
        // Holds for the row that raises the alert too: the back key alone never quits in these
        // cases.
        EXPECT_FALSE(l.f->world().application().quitRequested()) << where;
    }
}

TEST(LobbyBackKey, TheExitAlertQuitsOnYes) {
    Lobby l(0);
    l.f->world().input().PressBack();
    l.f->Step();
    ASSERT_TRUE(l.ui->GoExitAlertUI->activeSelf());
    ASSERT_TRUE(Press(l.ui->GoExitAlertUI->transform()->Find("NoBtn")->gameObject()));
    EXPECT_FALSE(l.ui->GoExitAlertUI->activeSelf());
    l.ui->GoExitAlertUI->SetActive(true);
    ASSERT_TRUE(Press(l.ui->GoExitAlertUI->transform()->Find("YesBtn")->gameObject()));
    EXPECT_TRUE(l.f->world().application().quitRequested());
}

TEST(LobbySettings, FrameRateAndMutesApplyAtOnceAndAreStored) {
    Lobby l(0);
    eng::Transform* panel = l.ui->GoSettingUI->transform();
    ASSERT_TRUE(Press(l.ui->GoTitleUI->transform()->Find("SettingBtn")->gameObject()));
    ASSERT_TRUE(l.ui->GoSettingUI->activeSelf());
    ASSERT_TRUE(Press(panel->Find("Frame30Btn")->gameObject()));
    EXPECT_EQ(l.f->world().application().targetFrameRate(), 30);
    // The fallback 0 differs from both frame rates, so a value that was not stored fails here.
    EXPECT_EQ(l.f->world().prefs().GetInt("s22framerate", 0), 30);
    EXPECT_TRUE(l.ui->GoToggleFrame30->activeSelf());
    EXPECT_FALSE(l.ui->GoToggleFrame60->activeSelf());
    ASSERT_TRUE(Press(panel->Find("Frame60Btn")->gameObject()));
    EXPECT_EQ(l.f->world().application().targetFrameRate(), 60);
    EXPECT_TRUE(l.ui->GoToggleFrame60->activeSelf());

    ASSERT_TRUE(Press(panel->Find("BgmBtn")->gameObject()));
    EXPECT_TRUE(l.data->IsBgmMute());
    // The toggle object marks sound as on, so muting hides it.
    EXPECT_FALSE(l.ui->GoToggleBgm->activeSelf());
    ASSERT_TRUE(Press(panel->Find("SfxBtn")->gameObject()));
    EXPECT_TRUE(l.data->IsSfxMute());
    EXPECT_FALSE(l.ui->GoToggleSfx->activeSelf());
    // The same button undoes its own mute.
    ASSERT_TRUE(Press(panel->Find("BgmBtn")->gameObject()));
    EXPECT_FALSE(l.data->IsBgmMute());
    ASSERT_TRUE(Press(panel->Find("CloseBtn")->gameObject()));
    EXPECT_FALSE(l.ui->GoSettingUI->activeSelf());
}

TEST(LobbyBanner, OpensTheStoreLinkOfTheSettingsAsset) {
    Lobby l(0);
    std::vector<std::string> opened;
    // Replaces the real opener, so the link is recorded and nothing leaves the test; true reports
    // that it opened.
    l.f->world().application().setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_TRUE(Press(l.ui->GoTitleUI->transform()->Find("Banner")->gameObject()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], l.f->scene().ads->settings->StoreURL());
}

TEST(LobbyBanner, ALinkThatCannotOpenIsSaidOnScreenForAFewSeconds) {
    Lobby l(0);
    l.f->world().application().setUrlOpener([](const std::string&) { return false; });
    ASSERT_TRUE(l.ui->GoToast);
    EXPECT_FALSE(l.ui->GoToast->activeSelf());
    ASSERT_TRUE(Press(l.ui->GoTitleUI->transform()->Find("Banner")->gameObject()));
    EXPECT_TRUE(l.ui->GoToast->activeInHierarchy());
    EXPECT_EQ(l.ui->TxtToast->text, GameUIManager::kNoStoreLinkText);
    // Real time: the note goes away even while the game clock stands still.
    l.f->world().time().timeScale = 0.f;
    // Frames are still stepped at time scale 0; the extra 0.1 s carries the run past the end of
    // the note.
    l.f->RunFor(GameUIManager::kToastSeconds + 0.1f);
    EXPECT_FALSE(l.ui->GoToast->activeSelf());
}

TEST(LobbyBusySpinner, TurnsOnRealTimeWhileTheGameIsPaused) {
    Lobby l(0);
    l.ui->SetIndicator(true);
    l.f->world().time().timeScale = 0.f;
    // -200 x 0.9 is -180, which reads back as 180. One frame turns about 3.3 degrees, so the
    // tolerance of 0.5 would catch a single frame too many or too few.
    l.f->RunFor(0.9f);
    // -200 degrees a second: 180 degrees after 0.9 s.
    EXPECT_NEAR(l.ui->TransIndicator->localEulerAngles().z, 180.f, 0.5f);
}

// Every button the screens build does something when pressed.
TEST(Screens, EveryButtonHasAHandler) {
    Lobby l(0);
    std::vector<eng::Button*> buttons;
    l.f->world().FindObjectsOfType(buttons, true);
    // Without a minimum, a search that found no buttons would pass the loop below unnoticed.
    ASSERT_GT(buttons.size(), 20u);
    for (const eng::Button* b : buttons) EXPECT_FALSE(b->onClick.empty()) << b->gameObject()->name();
}

TEST(RouletteSplits, TheFirstSplitHoldingTheNeedleWins) {
    eng::World world;
    auto* roulette = world.CreateGameObject("Roulette")->AddComponent<VexorTweenRoulette>();
    const eng::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    // The blue split is given from 45 down to 15, so the two ends may come in either order. The
    // last split, once converted, also spans 0 and 30; it loses there only because it comes last.
    roulette->SplitInfoList = {{0, -45.f, -15.f, 2, red}, {1, -15.f, 15.f, 4, green}, {2, 45.f, 15.f, 3, blue},
                               {3, 170.f, 190.f, 7, red}};
    const std::pair<float, int> cases[] = {
        {-30.f, 2}, {0.f, 4},  {30.f, 3},  {-15.f, 2},  // a shared border goes to the earlier split
        {15.f, 4},  {45.f, 3}, {405.f, 3}, {-330.f, 3}, // angles wrap
        // A split drawn across 180 degrees: its ends convert to 170 and -170, so it holds
        // the angles between them, and the needle at 180 falls to the first split.
        {100.f, 7}, {180.f, 2}, {-175.f, 2},
    };
    // 405 wraps to 45 and -330 to 30, both in the blue split. At 15 green and blue meet, and green
    // wins as the earlier one.
    for (const auto& [angle, multiplier] : cases) EXPECT_EQ(roulette->SplitAt(angle).MultipleValue, multiplier) << angle;
    // Converted angles run up to and including 180: 190 becomes 190 - 360 = -170, while 180 stays.
    EXPECT_EQ(VexorTweenRoulette::GetConvertedAngle(190.f), -170.f);
    EXPECT_EQ(VexorTweenRoulette::GetConvertedAngle(180.f), 180.f);
    EXPECT_EQ(roulette->GetCurrRouletteSplit(false).SplitIndex, 0) << "without a needle: the first split";
    roulette->SplitInfoList.clear();
    EXPECT_EQ(roulette->GetCurrRouletteSplit(false), RouletteSplitInfo::Fallback());
    // With no splits the fallback multiplies by 1, so a reward would keep its size.
    EXPECT_EQ(roulette->SplitAt(0.f).MultipleValue, 1);
}

TEST(PressedEventTrigger, FiresEveryFrameWhileHeldAndOnceOnRelease) {
    eng::World world;
    auto* trigger = world.CreateGameObject("Hold")->AddComponent<PressedEventTrigger>();
    int pressed = 0, released = 0;
    trigger->onPressed.push_back([&] { ++pressed; });
    trigger->onPressedUp.push_back([&] { ++released; });
    // A frame before the press must fire nothing; it would show as a fourth count below.
    world.Step(1.f / 60.f);
    trigger->OnPointerDown();
    world.RunFrames(3, 1.f / 60.f);
    trigger->OnPointerUp();
    world.RunFrames(2, 1.f / 60.f);
    // Three held frames give three calls, and the two frames after the release add none.
    EXPECT_EQ(pressed, 3);
    EXPECT_EQ(released, 1);
    trigger->OnPointerDown();
    world.Step(1.f / 60.f);
    trigger->OnPointerExit();
    world.Step(1.f / 60.f);
    // 3 + 1: one frame held before the pointer slid off, none after it.
    EXPECT_EQ(pressed, 4);
    EXPECT_EQ(released, 1) << "sliding off fires nothing";
    trigger->OnPointerDown();
    // Init() drops a hold in progress, so the next frame fires nothing.
    trigger->Init();
    world.Step(1.f / 60.f);
    EXPECT_EQ(pressed, 4);
}

}  // namespace
