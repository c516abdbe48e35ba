/*
 * Checks what the lobby screens show after the stored data changes, calling the store and the
 * screen controller directly instead of playing through a stage. Build seeds the preferences,
 * creates the store, the sounds and the screens in one world and runs a frame. Tests then change
 * the data and read the widgets. Some store calls refresh the screen by themselves, while others
 * need OnChangeStage, OnChangePlayer or OnLobbyEnter afterwards, and the tests depend on that
 * difference. Two tests work without the shared setup: one for a single buff button and one for
 * the store's hooks into the screens.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/SoundList.h"
#include "app/UiScene.h"
#include "data/GameDataManager.h"
#include "library/VexorTweenNumberText.h"
#include "presentation/GameSoundManager.h"
#include "tests/ui/UiTestTables.h"
#include "ui/BuffButtonCtrl.h"
#include "ui/GameUIManager.h"

namespace {

using namespace uitest;

constexpr float kFrame = 1.f / 60.f;

// Reads only the object's own flag, so a widget switched on inside a closed panel still counts as
// shown.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
// The same question for a component reference, answered by the object it sits on.
template <class C>
bool Shown(const eng::Ref<C>& c) {
    return c && c->gameObject()->activeSelf();
}

// The progress store, the sound bank and the screens, without a stage controller.
struct LobbyWorld : ::testing::Test {
    eng::World world;
    // Both pointers stay null until Build has run, and the objects belong to the world.
    GameDataManager* data = nullptr;
    GameUIManager* ui = nullptr;

    // Each test calls this first with its own starting values. The preferences are written before
    // the store exists, so it starts from them.
    void Build(int character = kCoinOnly, int gold = 0, const std::string& inventory = "") {
        world.prefs().SetInt("s22character", character);
        world.prefs().SetInt("s22gold", gold);
        // An empty list leaves the key unset, so the store uses its own default for the owned
        // characters.
        if (!inventory.empty()) world.prefs().SetString("s22characterInven", inventory);
        {
            eng::World::ConstructionScope scope(world);
            data = world.CreateGameObject("Data")->AddComponent<GameDataManager>();
            data->AssetStage = &OneStagePerMode();
            BuildSoundManager(world);
            ui = BuildUiScene(world);
        }
        // The inner block has closed the construction scope by now; this first frame lets tests
        // read finished texts straight after Build.
        world.Step(kFrame);
    }
    BuffButtonCtrl* Buff(eBuffType b) const {
        switch (b) {
            case eBuffType::Freeze: return ui->BuffFreezeCtrl.get();
            case eBuffType::LimitTime: return ui->BuffLimitTimeCtrl.get();
            case eBuffType::Coin: return ui->BuffCoinCtrl.get();
            // Any type without its own case ends up here, None included, so pass only real buffs.
            default: return ui->BuffRewardCtrl.get();
        }
    }
    // Gives the index of the visible decoration, or -1 for none. If 1 and 3 were both visible, the
    // check would fail at 3 and 3 would be returned.
    int MaskShown() const {
        int shown = -1;
        for (size_t i = 0; i < ui->GoGameStartMaskedList.size(); ++i)
            if (Shown(ui->GoGameStartMaskedList[i])) {
                EXPECT_EQ(shown, -1) << "one decoration at a time";
                shown = static_cast<int>(i);
            }
        return shown;
    }
};

TEST_F(LobbyWorld, StageTextsAreGroupedAndTheDecorationFollowsTheStagesMode) {
    Build();
    // The sizes are asserted first because a loop over an empty list would pass without comparing
    // a single text.
    ASSERT_EQ(ui->TxtStageList.size(), 2u);
    ASSERT_EQ(ui->GoGameStartMaskedList.size(), 5u);
    struct Case {
        int stage;
        const char* text;
        int mask;  // -1: none
    };
    // Past the last of the five stages the store repeats the nine before it, which this short
    // table does not have: 7 reads stage 3, 12 and 1234 read no record.
    const Case cases[] = {
        {1, "STAGE 1", 0},  {2, "STAGE 2", 1},   {3, "STAGE 3", 2},    {4, "STAGE 4", 3},
        {5, "STAGE 5", 4},  {7, "STAGE 7", 2},   {12, "STAGE 12", -1}, {1234, "STAGE 1,234", -1},
    };
    for (const Case& c : cases) {
        data->SetStage(c.stage);
        // Setting the stage in the store is followed by an explicit refresh here, before the texts
        // and decoration are read.
        ui->OnChangeStage();
        for (const auto& txt : ui->TxtStageList) EXPECT_EQ(txt->text, c.text);
        EXPECT_EQ(MaskShown(), c.mask) << c.stage;
    }
}

TEST_F(LobbyWorld, GoldTextsFollowEveryGoldWrite) {
    Build(kCoinOnly, 77);
    for (const auto& txt : ui->TxtGoldList) EXPECT_EQ(txt->text, "77") << "first frame";
    EXPECT_EQ(ui->DctResCurrGold->TxtValue->text, "77");
    // No refresh and no frame comes between this write and the checks, so the texts must be
    // updated by the write itself.
    data->SetGold(1234567);
    for (const auto& txt : ui->TxtGoldList) EXPECT_EQ(txt->text, "1,234,567");
    // The animated number must hold the full amount at once, not count up to it over later frames.
    EXPECT_EQ(ui->DctResCurrGold->GetValue(), 1234567);
    EXPECT_EQ(ui->DctResCurrGold->TxtValue->text, "1,234,567");
    // A negative amount must appear as 0; what the store keeps is not checked here.
    data->SetGold(-5);
    for (const auto& txt : ui->TxtGoldList) EXPECT_EQ(txt->text, "0");
}

TEST_F(LobbyWorld, BrowsingButtonsHideAtBothEndsOfTheCharacterList) {
    Build(kCoinOnly);
    // The last case below uses kCharacterCount as the end of the list, so it must match the loaded
    // table.
    ASSERT_EQ(data->GetCharacterDataCount(), kCharacterCount);
    struct Case {
        int character;
        bool prev, next;
    };
    // The first character, one in the middle and the last: only at the two ends does a button
    // disappear.
    for (const Case& c : {Case{1, false, true}, Case{4, true, true}, Case{kCharacterCount, true, false}}) {
        data->SetCurrCharacter(c.character);
        ui->OnChangePlayer();
        EXPECT_EQ(Shown(ui->GoPrevPlayerBtn), c.prev) << c.character;
        EXPECT_EQ(Shown(ui->GoNextPlayerBtn), c.next) << c.character;
    }
}

TEST_F(LobbyWorld, LockedGoldCharacterShowsItsPriceRedWhenUnaffordable) {
    // 500 gold against a price of 800, so the character is both locked and too expensive.
    Build(kCoinOnly, 500);
    data->SetCurrCharacter(kGoldPriced);
    ui->OnChangePlayer();
    EXPECT_EQ(ui->TxtPriceGold->text, "800");
    EXPECT_EQ(ui->TxtPriceGold->color, eng::Color::Red());
    EXPECT_TRUE(Shown(ui->GoPlayerGoldBuyingBtn));
    EXPECT_FALSE(Shown(ui->GoPlayerAdsBuyingBtn));
    EXPECT_FALSE(Shown(ui->GoGameStartBtn));
    EXPECT_TRUE(Shown(ui->GoBuffLock));

    data->SetGold(900);  // a gold write alone refreshes only the gold texts
    ui->OnChangePlayer();
    EXPECT_EQ(ui->TxtPriceGold->color, eng::Color::White());

    data->OnPurchaseCharacter(kGoldPriced);  // the store refreshes the screen
    // 900 less 800, taken by the purchase call itself.
    EXPECT_EQ(data->Gold(), 100);
    EXPECT_FALSE(Shown(ui->GoPlayerGoldBuyingBtn));
    EXPECT_TRUE(Shown(ui->GoGameStartBtn));
    EXPECT_FALSE(Shown(ui->GoBuffLock));
    for (const auto& txt : ui->TxtGoldList) EXPECT_EQ(txt->text, "100");
}

TEST_F(LobbyWorld, AdvertCharacterShowsWatchedOverRequiredAndUnlocksOnTheLast) {
    Build(kCoinOnly);
    // Written after Build and still shown as "1/3", so the count is read when the screen refreshes
    // and not kept from the start.
    world.prefs().SetInt("s22characterAdsCnt4", 1);
    data->SetCurrCharacter(kAdsPriced);
    ui->OnChangePlayer();
    EXPECT_EQ(ui->TxtPriceAds->text, "1/3");
    EXPECT_TRUE(Shown(ui->GoPlayerAdsBuyingBtn));
    EXPECT_FALSE(Shown(ui->GoPlayerGoldBuyingBtn));
    // Reports a finished advert straight to the store; the text follows without a call to the
    // screen.
    data->OnCompleteRewardedAdsForCharacterBuying(kAdsPriced);
    EXPECT_EQ(ui->TxtPriceAds->text, "2/3");
    // This is the third of three, so the character becomes owned and the start button takes the
    // place of the offer.
    data->OnCompleteRewardedAdsForCharacterBuying(kAdsPriced);
    EXPECT_FALSE(Shown(ui->GoPlayerAdsBuyingBtn));
    EXPECT_TRUE(Shown(ui->GoGameStartBtn));
}

TEST_F(LobbyWorld, BuffButtonsShowOwnedBuffsWithLevelPriceAndAffordability) {
    Build(kNoCoinWithReward, 100, "5");
    // The stored choice must survive loading, since every check below describes this character's
    // buffs.
    ASSERT_EQ(data->CurrCharacter(), kNoCoinWithReward);
    EXPECT_TRUE(Shown(ui->BuffFreezeCtrl));
    EXPECT_TRUE(Shown(ui->BuffLimitTimeCtrl));
    EXPECT_FALSE(Shown(ui->BuffCoinCtrl));
    EXPECT_TRUE(Shown(ui->BuffRewardCtrl));

    const eng::Color affordable = ui->BuffFreezeCtrl->GetInitialPriceTextColor();
    // If the normal colour were red as well, the affordability checks below could not tell the two
    // apart.
    EXPECT_NE(affordable, eng::Color::Red());
    struct Case {
        eBuffType buff;
        int nextPrice;  // of level 2 in the shipped buff table
    };
    const Case cases[] = {{eBuffType::Freeze, 150}, {eBuffType::LimitTime, 200}, {eBuffType::Reward, 300}};
    for (const Case& c : cases) {
        BuffButtonCtrl* b = Buff(c.buff);
        EXPECT_EQ(b->TxtLevel->text, "Lv.1");
        EXPECT_EQ(b->TxtPrice->text, std::to_string(c.nextPrice));
        EXPECT_EQ(b->TxtPrice->color, eng::Color::Red()) << "100 gold is not enough";
        EXPECT_TRUE(b->GoGoldIcon->activeSelf());
        EXPECT_FALSE(b->GoAdsIcon->activeSelf());
    }
    // 250 covers the prices of 150 and 200 but not 300, so the reward buff is tested at its final
    // level instead.
    data->SetGold(250);
    data->SetRewardBuffLevel(data->FinalBuffLevel());
    // The gold write does not recolour the prices; entering the lobby does.
    ui->OnLobbyEnter();
    EXPECT_EQ(Buff(eBuffType::Freeze)->TxtPrice->color, affordable);
    EXPECT_EQ(Buff(eBuffType::LimitTime)->TxtPrice->color, affordable);
    EXPECT_EQ(Buff(eBuffType::Reward)->TxtLevel->text, "MAX");
    EXPECT_EQ(Buff(eBuffType::Reward)->TxtPrice->text, "-");
}

TEST(BuffButtonView, PriceLevelAndIconsFollowTheOffer) {
    eng::World world;
    // The button compares prices with the stored gold, so 1000 is the border the cases are built
    // around.
    world.prefs().SetInt("s22gold", 1000);
    world.CreateGameObject("Data")->AddComponent<GameDataManager>();
    BuffButtonCtrl* b = nullptr;
    eng::Text* level = nullptr;
    eng::Text* price = nullptr;
    {
        eng::World::ConstructionScope scope(world);
        eng::GameObject* go = world.CreateGameObject("Buff");
        b = go->AddComponent<BuffButtonCtrl>();
        level = world.CreateGameObject("Level", go->transform())->AddComponent<eng::Text>();
        price = world.CreateGameObject("Price", go->transform())->AddComponent<eng::Text>();
        // An unusual colour, set before the scope ends, so the check below proves that the button
        // remembers the scene's colour and not a default.
        price->color = {0.2f, 0.4f, 0.6f, 1.f};
        b->TxtLevel = level;
        b->TxtPrice = price;
        b->GoGoldIcon = world.CreateGameObject("Gold", go->transform());
        b->GoAdsIcon = world.CreateGameObject("Ads", go->transform());
    }
    const eng::Color scene{0.2f, 0.4f, 0.6f, 1.f};
    EXPECT_EQ(b->GetInitialPriceTextColor(), scene);

    struct Case {
        int price;
        bool isFree;
        const char* text;
        bool red;
    };
    // 1,500 is above the gold and turns red, while exactly 1,000 is still affordable. Zero and
    // negative prices show a dash. A free offer ignores its price, so 5,000 is not red.
    const Case cases[] = {{1500, false, "1,500", true}, {1000, false, "1,000", false}, {0, false, "-", false},
                          {-20, false, "-", false},     {5000, true, "FREE", false}};
    for (const Case& c : cases) {
        b->SetPrice(c.price, c.isFree);
        EXPECT_EQ(price->text, c.text);
        // The cases run on one button, so each colour must also replace what the case before left.
        EXPECT_EQ(price->color, c.red ? eng::Color::Red() : scene) << c.price;
        // The icons depend only on the free flag: a dash still shows the gold icon.
        EXPECT_EQ(b->GoGoldIcon->activeSelf(), !c.isFree);
        EXPECT_EQ(b->GoAdsIcon->activeSelf(), c.isFree);
    }
    b->SetLevel(12345, false);
    EXPECT_EQ(level->text, "Lv.12,345");
    // At the final level the number is ignored and only "MAX" is shown.
    b->SetLevel(10, true);
    EXPECT_EQ(level->text, "MAX");
    b->Enable(false);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    b->Enable(true);
    EXPECT_TRUE(b->gameObject()->activeSelf());
}

TEST_F(LobbyWorld, SpinnerTurnsOnRealTimeWhileTheGameClockIsPaused) {
    Build();
    EXPECT_FALSE(Shown(ui->GoIndicator));
    ui->SetIndicator(true);
    EXPECT_TRUE(Shown(ui->GoIndicator));
    world.time().timeScale = 0.f;
    // Three frames of 0.1 s turn the spinner by -60 degrees, which reads back as 360 - 60 = 300.
    world.RunFor(0.3f, 0.1f);
    EXPECT_NEAR(ui->TransIndicator->localEulerAngles().z, 300.f, 0.1f) << "-60 degrees";
    ui->SetIndicator(false);
    world.RunFor(0.3f, 0.1f);
    // Had it kept turning while hidden, the angle would now be near 240.
    EXPECT_NEAR(ui->TransIndicator->localEulerAngles().z, 300.f, 0.1f) << "a hidden spinner rests";
}

TEST(UiSceneHooks, StoreHooksNeverCreateAScreenController) {
    eng::World world;
    auto* data = world.CreateGameObject("Data")->AddComponent<GameDataManager>();
    {
        // This world ends with the block, so the hooks remain installed while the screens they
        // were made for are gone.
        eng::World other;
        BuildUiScene(other);  // installs the hooks
        other.Step(kFrame);
    }
    // This call and the next both normally refresh the lobby, so each one runs into the hooks with
    // no screen left.
    data->SetGold(10);
    data->OnCompleteRewardedAdsForCharacterBuying(kAdsPriced);
    EXPECT_FALSE(GameUIManager::IsValid());
    std::vector<GameUIManager*> found;
    // Searches the surviving world too, where a controller created on demand could have appeared.
    world.FindObjectsOfType<GameUIManager>(found, true);
    EXPECT_TRUE(found.empty());
}

}  // namespace
