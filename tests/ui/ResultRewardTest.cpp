/*
 * Drives the result screen of a complete game world through its buttons and checks what it pays,
 * shows and stores. ResultScreen builds a stage with a chosen reward, ends the run, fixes the
 * lucky draw and then steps the world until the offer or the continue control appears. The
 * parameterised suites reuse that path for the payout sums, for the ways an advert can end and for
 * games left in the middle of the show. The order matters throughout: the run ends first, the draw
 * is seeded next, and time moves on after that. The last test leaves the stage out and checks the
 * coin flight in a bare world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "library/VexorTweenNumberText.h"
#include "library/VexorTweenRotation.h"
#include "platform/ads/ScriptedNetwork.h"
#include "presentation/ResourceManager.h"
#include "services/GameAdsHelper.h"
#include "stage/GameConfig.h"
#include "tests/support/StageFixture.h"
#include "ui/GameUIManager.h"
#include "ui/GoldGainFxManager.h"
#include "ui/VexorTweenRoulette.h"

namespace {

using eng::ads::ScriptedFill;

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
bool Press(const eng::Ref<eng::GameObject>& go) {
    eng::Button* b = go ? go->GetComponent<eng::Button>() : nullptr;
    return b && b->Click();
}

// The shipped table with stage 1 (a Chaser stage) paying `reward`.
std::unique_ptr<Vexor53::TableStageAsset> StagesPaying(int reward) {
    // A copy is edited, so the shipped table stays as it is for the other tests in the process.
    auto asset = std::make_unique<Vexor53::TableStageAsset>(Vexor53::ShippedTableStageAsset());
    std::vector<Vexor53::TableStageJson> rows = asset->GetDataArray();
    rows[0].STAGE_REWARD = reward;
    // Build takes the edited rows back in; changing the local vector alone would leave the asset
    // with its old reward.
    asset->Build(rows);
    return asset;
}

// A stage's result screen on the world fixture; character 1 has no reward buff (factor 1).
struct ResultScreen {
    // Declared before the fixture, which receives a raw pointer to this table. Members are built
    // in this order and destroyed in reverse, so the table exists for as long as the world that
    // reads it.
    std::unique_ptr<Vexor53::TableStageAsset> stages;
    std::unique_ptr<StageFixture> f;
    GameUIManager* ui = nullptr;
    GameDataManager* data = nullptr;

    explicit ResultScreen(int reward, int stage = 1) : stages(StagesPaying(reward)) {
        f = std::make_unique<StageFixture>(StageFixture::Options{.stage = stage, .scene = {.stageAsset = stages.get()}});
        ui = f->scene().ui.get();
        data = f->scene().data.get();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(f->WaitForRewardedAdvert());
    }
    // Ends the run as the stage controller would, with the lucky draw fixed.
    void End(bool success, bool lucky = false) {
        f->PressStart();
        f->main().OnResultGame(success);
        // Seeded after the result is reported, so whatever OnResultGame itself may draw cannot use
        // up the chosen value. No time passes in between, so the count has not ended yet.
        SeedLuckyDraw(lucky);
    }
    // The draw comes from the world's random source when the first count ends.
    void SeedLuckyDraw(bool lucky) {
        // Tries seeds 1, 2, 3 and so on until the first value of a generator falls on the wanted
        // side of the chance; a value equal to the chance counts as lucky. The search relies on
        // the chance leaving both outcomes possible, and on the lucky draw being the next value
        // taken from the world's source.
        for (uint64_t seed = 1;; ++seed)
            if ((eng::Random(seed).Value() <= GameConfig::LuckyExtraRewardChance) == lucky) {
                f->world().random().Seed(seed);
                return;
            }
    }
    bool RunToOffer() { return f->RunUntil([&] { return Shown(ui->GoRewardBtnParent); }, 12.f); }
    // The continue control alone is not enough here: the advert request must be closed as well, so
    // the checks that follow see the state after both have finished.
    bool RunToDone() {
        return f->RunUntil([&] { return Shown(ui->GoRetryBtn) && !f->scene().ads->IsRequestOpen(); }, 20.f);
    }
    // Stops the needle over a split, as a click at that moment would find it.
    void NeedleAt(float degrees) {
        VexorTweenRoulette* roulette = ui->DctRoulette.get();
        // The tween goes first, since a running rotation would overwrite the angle set below on
        // the next step.
        roulette->DctRotator->KillTween();
        roulette->RectTransIndicator->setLocalEulerAngles({0.f, 180.f, degrees});
    }
    eng::Ref<eng::GameObject> AdvertButton() const { return ui->ImgAdsRewardBtn->gameObject(); }
};

struct PayoutCase {
    int reward;
    bool lucky;
    // The angle picks the split, so -20 lies in the x3 part. The case at -27 sits exactly on the
    // border of x2 and x3 and expects x2.
    float needle;  // degrees; NaN for the plain reward button
    int multiplier;
    // The reward after the lucky draw, in whole gold, times the multiplier. A reward of 100 with a
    // won draw becomes 150, and x3 makes it 450; a reward of 7 becomes 10, the half being dropped.
    int gain;
};

class Payout : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(Payout, PaysTheLuckyRewardTimesTheMultiplierAndContinuesToTheNextStage) {
    const PayoutCase& c = GetParam();
    ResultScreen s(c.reward);
    s.End(true, c.lucky);
    ASSERT_TRUE(s.RunToOffer());
    ASSERT_EQ(s.ui->IsLucky(), c.lucky);
    EXPECT_EQ(s.ui->DctResRewardGold->GetValue(), s.ui->LuckyReward());
    // NaN is the one float value that differs from itself, so this is true for the plain button
    // cases alone.
    const bool plain = c.needle != c.needle;
    if (plain) {
        EXPECT_FALSE(Shown(s.ui->GoRewardBtn)) << "the plain reward waits three seconds";
        // Slightly more than the three seconds, to leave room for the frame that crosses the
        // limit.
        ASSERT_TRUE(s.f->RunUntil([&] { return Shown(s.ui->GoRewardBtn); }, 3.1f));
        ASSERT_TRUE(Press(s.ui->GoRewardBtn));
    } else {
        s.NeedleAt(c.needle);
        ASSERT_TRUE(Press(s.AdvertButton()));
        // The game clock stands still while the advert is open; the check after the show expects
        // it to run at 1 again.
        EXPECT_EQ(s.f->world().time().timeScale, 0.f);
    }
    // Checked with no step in between, so the press itself must hide both reward buttons. Hiding
    // them later would leave time for a second press.
    EXPECT_FALSE(Shown(s.ui->GoRewardBtnParent)) << "a reward is taken once";
    EXPECT_EQ(s.data->Gold(), 0) << "the gold is stored at the end of the show";
    ASSERT_TRUE(s.RunToDone());
    EXPECT_EQ(s.data->Gold(), c.gain);
    EXPECT_EQ(s.ui->DctResCurrGold->GetValue(), c.gain);
    const GameUIManager::ResultRecord& r = s.ui->LastResult();
    // The record keeps the base before the lucky draw, while the paid sum includes both the draw
    // and the multiplier: 100, x3 and 450 for the lucky case at -20.
    EXPECT_EQ(r.rewardBase, c.reward);
    EXPECT_EQ(r.multiplier, c.multiplier);
    EXPECT_EQ(r.rewardPaid, c.gain);
    EXPECT_EQ(r.payouts, 1);
    EXPECT_EQ(s.f->world().time().timeScale, 1.f);

    ASSERT_TRUE(Press(s.ui->GoRetryBtn));
    EXPECT_TRUE(Shown(s.ui->GoTitleUI));
    EXPECT_FALSE(Shown(s.ui->GoResultUI));
    // The clear has already moved the stored stage from 1 to 2, so the continue control leads to
    // the next stage.
    EXPECT_EQ(s.data->Stage(), 2);
    EXPECT_EQ(s.ui->TxtStageList[0]->text, "STAGE 2");
    EXPECT_EQ(s.ui->TxtGoldList[0]->text, std::to_string(c.gain));
}

// A constant expression, so it can stand in the case list below as the mark for the plain button.
constexpr float kPlain = __builtin_nanf("");
// The scene's dial: x2 from -45 to -27, x3 to -9, x5 to 9, x3 to 27, x2 to 45.
INSTANTIATE_TEST_SUITE_P(ResultScreen, Payout,
                         ::testing::Values(PayoutCase{100, false, kPlain, 1, 100}, PayoutCase{100, true, kPlain, 1, 150},
                                           PayoutCase{100, true, -20.f, 3, 450}, PayoutCase{7, true, kPlain, 1, 10},
                                           PayoutCase{7, false, kPlain, 1, 7}, PayoutCase{100, false, 0.f, 5, 500},
                                           PayoutCase{100, false, -27.f, 2, 200}));

// However the advert ends, the roulette bonus is paid and the screen goes on.
class AdvertOutcome : public ::testing::TestWithParam<ScriptedFill> {};

// The needle is put over x5 and the draw is lost, so each way the advert can end must give 100 x 5
// = 500. The clock and the spinner are checked too, because an advert that fails must not leave
// the game paused or the waiting sign on the screen.
TEST_P(AdvertOutcome, StillPaysTheBonusAndShowsTheContinueControl) {
    ResultScreen s(100);
    // The background load of the advert that this show will get.
    s.f->Ads()->Push(eng::ads::AdKind::Rewarded, GetParam());
    s.f->Ads()->Push(eng::ads::AdKind::Rewarded, GetParam());
    s.f->RunFor(3.f);
    s.End(true, false);
    ASSERT_TRUE(s.RunToOffer());
    s.NeedleAt(0.f);
    ASSERT_TRUE(Press(s.AdvertButton()));
    ASSERT_TRUE(s.RunToDone()) << eng::ads::ScriptedFillName(GetParam());
    EXPECT_EQ(s.data->Gold(), 500);
    EXPECT_EQ(s.f->world().time().timeScale, 1.f);
    EXPECT_FALSE(s.ui->GoIndicator->activeSelf());
    ASSERT_TRUE(Press(s.ui->GoRetryBtn));
    EXPECT_TRUE(Shown(s.ui->GoTitleUI));
}

INSTANTIATE_TEST_SUITE_P(ScriptedNetwork, AdvertOutcome,
                         ::testing::Values(ScriptedFill::Fill, ScriptedFill::CloseBeforeReward, ScriptedFill::ShowFailure,
                                           ScriptedFill::NoFill, ScriptedFill::LoadFailure, ScriptedFill::SlowLoad));

TEST(ResultScreen, TheAdvertCaptionFollowsTheNeedle) {
    ResultScreen s(100);
    s.End(true, false);
    ASSERT_TRUE(s.RunToOffer());
    EXPECT_TRUE(s.ui->DctRoulette->gameObject()->activeInHierarchy());
    EXPECT_EQ(s.ui->TxtAdsBonusRewardBtn->text, "REWARD x2") << "the needle starts over the x2 split";
    // A set, because the same caption returns for many frames and it matters only that each split
    // was seen.
    std::set<std::string> captions;
    for (int frame = 0; frame < 60; ++frame) {
        s.f->Step();
        captions.insert(s.ui->TxtAdsBonusRewardBtn->text);
    }
    // One swing passes every split of the dial.
    EXPECT_TRUE(captions.count("REWARD x3"));
    EXPECT_TRUE(captions.count("REWARD x5"));
    // Read after the last step without moving time again, so the caption and the colour are
    // compared with the split the needle is over at this moment.
    const RouletteSplitInfo now = s.ui->DctRoulette->GetCurrRouletteSplit(false);
    EXPECT_EQ(s.ui->TxtAdsBonusRewardBtn->text, "REWARD x" + std::to_string(now.MultipleValue));
    EXPECT_EQ(s.ui->ImgAdsRewardBtn->color, now.SplitColor);
}

TEST(ResultScreen, AFailureOffersTheSkipAndTheSkipAdvertClearsTheStage) {
    ResultScreen s(100, 1);
    s.End(false);
    EXPECT_EQ(s.ui->TxtResult->text, "STAGE\nFAIL");
    EXPECT_EQ(s.ui->TxtResLobbyBtn->text, "TAP TO RETRY");
    EXPECT_TRUE(Shown(s.ui->GoRetryBtn));
    EXPECT_TRUE(Shown(s.ui->GoSkipStageBtn));
    // One failure is already enough for the skip offer, which needs a count above the configured
    // limit and an advert that can be shown.
    EXPECT_EQ(s.data->StageFailCount(), 1);
    EXPECT_FALSE(Shown(s.ui->DctResRewardGold->gameObject()));

    ASSERT_TRUE(Press(s.ui->GoSkipStageBtn));
    // The skip leads to a second result with a draw of its own, so the source is seeded again
    // before that count ends.
    s.SeedLuckyDraw(false);
    // The failure was result 1 and the clear won by the skip is result 2, so the count tells the
    // two screens apart.
    ASSERT_TRUE(s.f->RunUntil([&] { return s.ui->LastResult().count == 2; }, 5.f));
    // The headline names the stage that was played, although the stored stage is already 2.
    EXPECT_EQ(s.ui->TxtResult->text, "STAGE 1\nSUCCESS!");
    EXPECT_EQ(s.data->Stage(), 2);
    EXPECT_EQ(s.data->StageFailCount(), 0);
    EXPECT_TRUE(s.ui->LastResult().skipped);
    ASSERT_TRUE(s.RunToOffer());
    ASSERT_TRUE(s.f->RunUntil([&] { return Shown(s.ui->GoRewardBtn); }, 3.1f));
    ASSERT_TRUE(Press(s.ui->GoRewardBtn));
    ASSERT_TRUE(s.RunToDone());
    // A skipped stage pays its reward like a played one: 100, with the draw lost and the plain
    // button pressed.
    EXPECT_EQ(s.data->Gold(), 100);
    ASSERT_TRUE(Press(s.ui->GoRetryBtn));
    EXPECT_TRUE(Shown(s.ui->GoTitleUI));
    EXPECT_EQ(s.f->main().CurrStageData()->STAGE_INDEX, 2);
}

TEST(ResultScreen, AFailureRetriesTheSameStage) {
    ResultScreen s(100, 1);
    s.End(false);
    ASSERT_TRUE(Press(s.ui->GoRetryBtn));
    EXPECT_TRUE(Shown(s.ui->GoTitleUI));
    EXPECT_EQ(s.data->Stage(), 1);
    EXPECT_EQ(s.data->Gold(), 0);
}

TEST(ResultScreen, AGoldBonusStagePaysNoRewardAndContinuesAtOnce) {
    ResultScreen s(100, 6);
    ASSERT_EQ(s.f->mode(), eStageMode::GoldBonus);
    // The failure report goes first on purpose of order: OnResultGame switches the firework object
    // on for a reported success but does not switch it off for a failure. After a success the
    // check for false could meet an object that is still on.
    for (bool reported : {false, true}) {
        s.End(reported);
        EXPECT_EQ(s.ui->TxtResult->text, "BONUS\nSTAGE 6\nCOMPLETE!");
        EXPECT_EQ(ResourceManager::Instance()->FxResFirework->gameObject()->activeSelf(), reported);
        EXPECT_EQ(s.data->Stage(), 7);
        EXPECT_EQ(s.ui->TxtResLobbyBtn->text, "TAP TO NEXT");
        EXPECT_TRUE(Shown(s.ui->GoRetryBtn));
        EXPECT_FALSE(Shown(s.ui->GoRewardBtnParent));
        // Time for a late reward to arrive, if a show had been started by mistake.
        s.f->RunFor(5.f);
        EXPECT_EQ(s.data->Gold(), 0);
        ASSERT_TRUE(Press(s.ui->GoRetryBtn));
        // Puts the game back on stage 6, so the second pass plays a GoldBonus stage again and also
        // expects to reach 7.
        s.f->ReturnToLobby(6);
    }
}

TEST(ResultScreen, AClearPlayedThroughPaysOnTopOfTheCoins) {
    ResultScreen s(100, 1);
    s.f->PressStart();
    ASSERT_TRUE(s.f->PlayPerfect(60.f));
    ASSERT_TRUE(s.f->Outcome().isSuccess);
    // Read after the run and before the payout, so it holds just the coins picked up while
    // playing.
    const int coins = s.data->Gold();
    ASSERT_TRUE(s.RunToOffer());
    ASSERT_TRUE(s.f->RunUntil([&] { return Shown(s.ui->GoRewardBtn); }, 3.1f));
    ASSERT_TRUE(Press(s.ui->GoRewardBtn));
    ASSERT_TRUE(s.RunToDone());
    // The draw is not fixed in this test, so the expected sum comes from LuckyReward rather than
    // from the table's 100.
    EXPECT_EQ(s.data->Gold(), coins + s.ui->LuckyReward());
}

}  // namespace

namespace {

// The continue control shows only once the show is over; leaving earlier (as tools may)
// must not let the show go on in the lobby, nor lose the reward owed or a payout begun.
TEST(ResultScreen, LeavingMidShowStopsItAndKeepsABegunPayout) {
    ResultScreen early(100);
    early.End(true, false);
    // Half a second is still inside the first count, before any reward button has been offered.
    early.f->RunFor(0.5f);
    early.f->ReturnToLobby();
    EXPECT_EQ(early.data->Gold(), 100) << "the plain reward was owed from the clear";
    // Long enough for a leftover callback to fire; it must neither bring the roulette back nor pay
    // again.
    early.f->RunFor(6.f);
    EXPECT_FALSE(early.ui->DctRoulette->gameObject()->activeSelf());
    EXPECT_FALSE(Shown(early.ui->GoRewardBtnParent));
    EXPECT_EQ(early.data->Gold(), 100) << "paid once";

    ResultScreen paying(100);
    paying.End(true, false);
    ASSERT_TRUE(paying.RunToOffer());
    ASSERT_TRUE(paying.f->RunUntil([&] { return Shown(paying.ui->GoRewardBtn); }, 3.1f));
    ASSERT_TRUE(Press(paying.ui->GoRewardBtn));
    // The payout has begun but has not reached its end, so leaving now must complete it once.
    paying.f->RunFor(0.5f);
    paying.f->ReturnToLobby();
    EXPECT_EQ(paying.data->Gold(), 100);
    paying.f->RunFor(6.f);
    EXPECT_EQ(paying.data->Gold(), 100) << "paid once";
}

}  // namespace

namespace {

// The game may end at any moment of the show (closed, killed). The clear and the reward it
// owes so far are stored together and the balance stays as shown until the payout's end; a
// clean quit pays what is owed, and so does the next start after a crash, once.
struct LeftShowCase {
    const char* name;
    bool lucky;
    bool advert;     // the advert button was taken with the needle over x5
    float seconds;   // shown after the clear (or after the advert closed)
    // What must be owed at that moment. While the first count runs it is the base of 100; once a
    // lucky draw is made it is 150; after the advert it is multiplied by 5, giving 500, or 750
    // with the lucky draw.
    int owed;
};

class LeftShow : public ::testing::TestWithParam<LeftShowCase> {};

TEST_P(LeftShow, OwesTheRewardAndPaysItOnceOnQuitOrNextStart) {
    const LeftShowCase& c = GetParam();
    ResultScreen s(100);
    s.End(true, c.lucky);
    if (c.advert) {
        ASSERT_TRUE(s.RunToOffer());
        s.NeedleAt(0.f);
        ASSERT_TRUE(Press(s.AdvertButton()));
        // Waits until the advert has closed, so the seconds of the case are counted from there.
        ASSERT_TRUE(s.f->RunUntil([&] { return !s.f->scene().ads->IsRequestOpen(); }, 10.f));
    }
    s.f->RunFor(c.seconds);
    EXPECT_EQ(s.data->Stage(), 2);
    EXPECT_EQ(s.data->RewardOwed(), c.owed);
    EXPECT_EQ(s.data->Gold(), 0) << "the balance changes only at the end of the show";

    // A crash: the next start finds the stored values as they are now.
    const std::vector<eng::PreferenceStore::Entry> left = s.f->world().prefs().All();
    // The returned function holds its own copy of the entries, because it is run later by the
    // fixture, when a temporary list would be gone.
    auto restore = [](const std::vector<eng::PreferenceStore::Entry>& entries) {
        return [entries](eng::PreferenceStore& p) {
            for (const auto& e : entries) e.isInt ? p.SetInt(e.key, e.intValue) : p.SetString(e.key, e.textValue);
        };
    };
    {
        StageFixture next({.stage = 2, .prefs = restore(left)});
        EXPECT_EQ(next.scene().data->Gold(), c.owed);
        EXPECT_EQ(next.scene().data->RewardOwed(), 0);
        // Starts from what the previous start left behind. Had that start paid without clearing
        // the debt, this one would pay a second time and show twice the sum.
        StageFixture after({.stage = 2, .prefs = restore(next.world().prefs().All())});
        EXPECT_EQ(after.scene().data->Gold(), c.owed) << "paid once";
    }

    // A clean quit of the first game pays it there.
    s.f->world().SendApplicationQuit();
    EXPECT_EQ(s.data->Gold(), c.owed);
    EXPECT_EQ(s.data->RewardOwed(), 0);
}

INSTANTIATE_TEST_SUITE_P(ResultScreen, LeftShow,
                         ::testing::Values(LeftShowCase{"counting", false, false, 0.5f, 100},
                                           LeftShowCase{"lucky_box", true, false, 1.5f, 150},
                                           LeftShowCase{"offer", false, false, 2.5f, 100},
                                           LeftShowCase{"advert_counting", false, true, 0.5f, 500},
                                           LeftShowCase{"coin_flight", true, true, 3.f, 750}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoldGainFx, CoinsFlyOneAfterAnotherUnderTheirKeysAndHideOnArrival) {
    eng::World world;
    eng::GameObject* root = world.CreateGameObject("Fx");
    auto* fx = root->AddComponent<GoldGainFxManager>();
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* coin = world.CreateGameObject("Coin" + std::to_string(i), root->transform());
        // The coins begin at scale zero, and their scale tweens run under keys separate from those
        // of the moves.
        coin->transform()->setLocalScale(glm::vec3(0.f));
        fx->TransCoinList.emplace_back(coin->transform());
    }
    fx->TransCoinList.emplace_back(nullptr);  // a missing coin is skipped
    world.Step(1.f / 60.f);
    EXPECT_EQ(root->transform()->position(), glm::vec3(0.f, -0.5f, 10.f));
    // Kept as text, because the checks at the end need the keys after the component has been
    // destroyed. The instance number in front keeps the keys of two such components apart.
    const std::string id = std::to_string(fx->GetInstanceID());
    EXPECT_EQ(fx->MoveKey(2), id + "mv2");
    EXPECT_EQ(fx->ScaleKey(0), id + "sc0");

    const glm::vec3 to{5.f, 6.f, 0.f};
    fx->Run(to);
    // At 1.1 s coin 0 is on its way while coin 1 is still inside its 1.2 s wait. One more second,
    // 2.1 s in all, sees coin 0 arrive with coin 2 still active.
    world.RunFor(1.1f, 1.f / 60.f);
    EXPECT_TRUE(world.tweens().IsTweening(fx->MoveKey(0)));
    EXPECT_EQ(fx->TransCoinList[1]->position(), glm::vec3(0.f, -0.5f, 10.f)) << "coin 1 waits 1.2 s";
    world.RunFor(1.f, 1.f / 60.f);
    EXPECT_FALSE(fx->TransCoinList[0]->gameObject()->activeSelf()) << "arrived";
    EXPECT_EQ(fx->TransCoinList[0]->position(), to);
    EXPECT_TRUE(fx->TransCoinList[2]->gameObject()->activeSelf()) << "still flying";

    world.Destroy(root);
    // The step lets the destruction take effect; the tweens must end with their owner, or they
    // would go on moving coins that no longer exist.
    world.Step(1.f / 60.f);
    EXPECT_FALSE(world.tweens().IsTweening(id + "mv2"));
    EXPECT_FALSE(world.tweens().IsTweening(id + "sc2"));
}

}  // namespace
