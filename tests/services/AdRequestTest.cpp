/*
 * Runs rewarded advert requests inside a stage and checks which outcome each one reports and what
 * happens to the game clock and the waiting indicator. A test scripts a result or waits for an
 * advert to load, gives the helper a callback table built by a Heard, then advances the world
 * until the request ends and compares what was heard. Some tests also hand results straight to the
 * singleton manager, to see how they meet an open or a closed request. The last test uses the
 * house network and works its countdown and close button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/ads/HouseNetwork.h"
#include "platform/ads/ScriptedNetwork.h"
#include "services/AdsManager.h"
#include "services/GameAdsHelper.h"
#include "tests/support/StageFixture.h"
#include "ui/GameUIManager.h"

namespace {

using eng::ads::ScriptedFill;
using VexorLab::AdShowResult;

// Which callback of a request's table ran, and how often.
struct Heard {
    int calls = 0;
    std::vector<AdShowResult> outcomes;
    // The callbacks hold a pointer to this Heard, so it must stay in place and alive until the
    // request that took the table has ended. Loaded gets no entry, so a load report can't raise
    // the count.
    AdCallbackTable Table() {
        AdCallbackTable t;
        for (AdShowResult r : {AdShowResult::Success, AdShowResult::Failed, AdShowResult::Skipped})
            t[r] = [this, r] {
                ++calls;
                outcomes.push_back(r);
            };
        return t;
    }
};

bool IndicatorShown(StageFixture& f) {
    const GameUIManager* ui = f.scene().ui.get();
    return ui && ui->GoIndicator && ui->GoIndicator->activeSelf();
}

struct RequestCase {
    const char* name;
    ScriptedFill fill;
    bool loadsFirst;  // the advert is ready when asked for
    AdShowResult outcome;
};

class EveryRewardedRequestEnds : public ::testing::TestWithParam<RequestCase> {};

TEST_P(EveryRewardedRequestEnds, WithOneOutcomeAndTheGameRunningAgain) {
    const RequestCase& c = GetParam();
    StageFixture f({.stage = 1});
    ASSERT_NE(f.Ads(), nullptr);
    f.Ads()->Push(eng::ads::AdKind::Rewarded, c.fill);
    if (c.loadsFirst) {
        ASSERT_TRUE(f.WaitForRewardedAdvert());
    } else {
        // No advert is ready in these cases, so waiting for one would fail; a second gives the
        // scripted load time to run before the request.
        f.RunFor(1.f);
    }
    GameAdsHelper* ads = f.scene().ads.get();
    Heard heard;
    ads->OnRewardedAd(heard.Table());
    // Without a ready advert the request can end inside OnRewardedAd itself, and then there is no
    // paused state left to check.
    const bool endedAtOnce = !ads->IsRequestOpen();
    if (!endedAtOnce) {
        EXPECT_EQ(f.world().time().timeScale, 0.f) << "the game waits for the advert";
        EXPECT_TRUE(IndicatorShown(f));
    }
    // The advert runs on real time, so it ends although the game clock is stopped.
    ASSERT_TRUE(f.RunUntil([&] { return !ads->IsRequestOpen(); }, 5.f)) << c.name;
    // Another second after the end gives a repeated callback time to arrive, which the count of 1
    // would catch.
    f.RunFor(1.f);
    EXPECT_EQ(heard.calls, 1) << c.name;
    ASSERT_EQ(heard.outcomes.size(), 1u);
    EXPECT_EQ(heard.outcomes[0], c.outcome) << c.name;
    EXPECT_EQ(f.world().time().timeScale, 1.f) << c.name;
    EXPECT_FALSE(IndicatorShown(f)) << c.name;

    // The screens stay usable: once the background load has refilled, the next request is watched.
    ASSERT_TRUE(f.WaitForRewardedAdvert(80.f)) << c.name;
    // Only one fill was pushed and it no longer applies, so this request ends in Success even
    // where the first one failed.
    Heard next;
    ads->OnRewardedAd(next.Table());
    ASSERT_TRUE(f.RunUntil([&] { return !ads->IsRequestOpen(); }, 5.f));
    EXPECT_EQ(next.outcomes, std::vector<AdShowResult>{AdShowResult::Success}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ScriptedNetwork, EveryRewardedRequestEnds,
    ::testing::Values(RequestCase{"fill", ScriptedFill::Fill, true, AdShowResult::Success},
                      RequestCase{"close before reward", ScriptedFill::CloseBeforeReward, true, AdShowResult::Skipped},
                      RequestCase{"show failure", ScriptedFill::ShowFailure, true, AdShowResult::Failed},
                      RequestCase{"no fill", ScriptedFill::NoFill, false, AdShowResult::Failed},
                      RequestCase{"load failure", ScriptedFill::LoadFailure, false, AdShowResult::Failed},
                      RequestCase{"slow load", ScriptedFill::SlowLoad, false, AdShowResult::Failed}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in these names, so hyphens are
        // replaced.
        std::string name = eng::ads::ScriptedFillName(info.param.fill);
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(AdRequest, BackgroundLoadWhileARequestIsOpenHidesThePanelOnly) {
    StageFixture f({.stage = 1});
    ASSERT_TRUE(f.WaitForRewardedAdvert());
    VexorLab::AdsManager* manager = VexorLab::AdsManager::Instance();
    eng::GameObject* panel = f.world().CreateGameObject("IndicatorPanel");
    manager->IndicatorPanel = panel;
    Heard heard;
    f.scene().ads->OnRewardedAd(heard.Table());
    EXPECT_TRUE(panel->activeSelf());
    // Reports a finished load while the advert is still running. The manager's own panel goes, but
    // the clock stays at 0, the UI's indicator stays up and no callback runs, since only the
    // outcome of the advert closes the request.
    manager->AdResult(AdShowResult::Loaded);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(f.world().time().timeScale, 0.f);
    EXPECT_EQ(heard.calls, 0);
    EXPECT_TRUE(IndicatorShown(f));
    ASSERT_TRUE(f.RunUntil([&] { return heard.calls > 0; }, 5.f));
    EXPECT_EQ(heard.outcomes, std::vector<AdShowResult>{AdShowResult::Success});
}

TEST(AdRequest, OutcomesWithNoRequestOpenRunNoStaleCallback) {
    StageFixture f({.stage = 1});
    ASSERT_TRUE(f.WaitForRewardedAdvert());
    Heard heard;
    f.scene().ads->OnRewardedAd(heard.Table());
    ASSERT_TRUE(f.RunUntil([&] { return heard.calls > 0; }, 5.f));
    // A medium rectangle's click reports Success; it must not pay the last request again.
    VexorLab::AdsManager::Instance()->AdResult(AdShowResult::Success);
    VexorLab::AdsManager::Instance()->AdResult(AdShowResult::Failed);
    EXPECT_EQ(heard.calls, 1);
}

TEST(AdRequest, KindsWithoutAFullScreenAdvertShowNothingAndKeepTheGameRunning) {
    StageFixture f({.stage = 1});
    VexorLab::AdsManager* manager = VexorLab::AdsManager::Instance();
    eng::GameObject* panel = f.world().CreateGameObject("IndicatorPanel");
    // Hidden from the start, so a kind that opened the waiting state would be seen turning it on.
    panel->SetActive(false);
    manager->IndicatorPanel = panel;
    for (VexorLab::ADTYPE kind : {VexorLab::ADTYPE::Banner, VexorLab::ADTYPE::MREC, VexorLab::ADTYPE::RewardedInterstitialVidio}) {
        // ShowAd returns true for these kinds although no request opens, so its result alone
        // doesn't tell whether one is open.
        EXPECT_TRUE(manager->ShowAd(kind));
        f.scene().ads->OnAds(nullptr, kind);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(manager->IsRequestOpen());
        EXPECT_EQ(f.world().time().timeScale, 1.f);
        EXPECT_FALSE(IndicatorShown(f));
    }
    EXPECT_EQ(f.Ads()->ShowCount(eng::ads::AdKind::Rewarded), 0);
}

TEST(AdRequest, AnAdvertThatNeverEndsIsGivenUpAfterTwoMinutes) {
    StageFixture f({.stage = 1});
    // Far longer than the limit, so the advert can't end by itself. Silence at 119 seconds and
    // Failed within the next 2 place the cut-off between 119 and 121 seconds.
    f.Ads()->WatchSeconds = 1000.f;
    ASSERT_TRUE(f.WaitForRewardedAdvert());
    Heard heard;
    f.scene().ads->OnRewardedAd(heard.Table());
    f.RunFor(119.f);
    EXPECT_EQ(heard.calls, 0);
    ASSERT_TRUE(f.RunUntil([&] { return heard.calls > 0; }, 2.f));
    EXPECT_EQ(heard.outcomes, std::vector<AdShowResult>{AdShowResult::Failed});
    EXPECT_EQ(f.world().time().timeScale, 1.f);
}

TEST(AdRequest, ASecondRequestWhileOneIsOpenIsRefused) {
    StageFixture f({.stage = 1});
    ASSERT_TRUE(f.WaitForRewardedAdvert());
    Heard first, second;
    f.scene().ads->OnRewardedAd(first.Table());
    // The refused request gets no callback, not even Failed, so a caller can't rely on its table
    // being run.
    f.scene().ads->OnRewardedAd(second.Table());
    ASSERT_TRUE(f.RunUntil([&] { return first.calls > 0; }, 5.f));
    f.RunFor(1.f);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
}

TEST(AdRequest, TheSettingsPanelKeepsTheGamePausedUntilItCloses) {
    StageFixture f({.stage = 1});
    ASSERT_TRUE(f.WaitForRewardedAdvert());
    GameUIManager* ui = f.scene().ui.get();
    Heard heard;
    f.scene().ads->OnRewardedAd(heard.Table());
    // The panel opens while the advert is running, so the pause now has two reasons. The end of
    // the advert removes the indicator but leaves the clock at 0 until the panel closes too.
    ui->OnClickSetting();
    ASSERT_TRUE(f.RunUntil([&] { return heard.calls > 0; }, 5.f));
    EXPECT_EQ(f.world().time().timeScale, 0.f);
    EXPECT_FALSE(IndicatorShown(f));
    EXPECT_EQ(heard.calls, 1);
    ui->OnClickCloseSetting();
    EXPECT_EQ(f.world().time().timeScale, 1.f);
}

TEST(AdRequest, HouseAdvertCountsDownOnRealTimeAndItsCloseControlCancels) {
    StageFixture f({.stage = 1, .ads = eng::ads::NetworkKind::House});
    auto* house = dynamic_cast<eng::ads::HouseNetwork*>(eng::ads::InstalledSdk(f.world()));
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(f.WaitForRewardedAdvert());
    GameAdsHelper* ads = f.scene().ads.get();

    Heard watched;
    ads->OnRewardedAd(watched.Table());
    f.Step();
    ASSERT_NE(house->OpenPanel(), nullptr);
    ASSERT_NE(house->CountdownText(), nullptr);
    // The count falls by one a second although timeScale is 0: from 5 it reads 3 after 2 seconds,
    // and the remaining 3 seconds fit in the 4-second wait below.
    EXPECT_EQ(house->CountdownText()->text, "Reward in 5");
    f.RunFor(2.f);
    EXPECT_EQ(house->CountdownText()->text, "Reward in 3");
    EXPECT_EQ(watched.calls, 0);
    ASSERT_TRUE(f.RunUntil([&] { return watched.calls > 0; }, 4.f));
    EXPECT_EQ(watched.outcomes, std::vector<AdShowResult>{AdShowResult::Success});
    EXPECT_EQ(house->OpenPanel(), nullptr);

    ASSERT_TRUE(f.WaitForRewardedAdvert());
    Heard closed;
    ads->OnRewardedAd(closed.Table());
    f.RunFor(1.f);
    ASSERT_NE(house->CloseButton(), nullptr);
    // Pressed after about 1 of the 5 seconds, before the reward is due, hence Skipped rather than
    // Success.
    ASSERT_TRUE(house->CloseButton()->Click());
    f.Step();
    EXPECT_EQ(closed.outcomes, std::vector<AdShowResult>{AdShowResult::Skipped});
    EXPECT_EQ(f.world().time().timeScale, 1.f);
    EXPECT_FALSE(IndicatorShown(f));
}

}  // namespace
