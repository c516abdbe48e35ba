/*
 * Drives a MediationController against a scripted ad network in a simulated world, and checks the
 * results it reports, the lines it logs and the loads it starts. Scripted outcomes are pushed
 * before Start, and world time is then advanced in frames so that loads, displays and retries can
 * take place. Tests clear the collected reports before a show, so that only the outcome of that
 * show is compared. The last test uses a VideoAdsController without a network, for its report
 * lines and its settings lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/ads/ScriptedNetwork.h"
#include "services/AdController.h"
#include "services/MediationController.h"

namespace {

using eng::ads::AdKind;
using eng::ads::ScriptedFill;
using VexorLab::AdShowResult;
using VexorLab::MediationController;

// The wait is two to the power of the attempt, capped at 64: attempt 5 gives 32 s, attempt 6 gives
// 64 s, and attempt 40 still gives 64 s.
TEST(MediationController, RetryDelaysDoubleUpToSixtyFourSeconds) {
    const std::pair<int, float> cases[] = {{1, 2.f}, {2, 4.f}, {3, 8.f}, {4, 16.f}, {5, 32.f}, {6, 64.f}, {7, 64.f}, {40, 64.f}};
    for (const auto& [attempt, seconds] : cases) EXPECT_EQ(MediationController::RetryDelaySeconds(attempt), seconds) << attempt;
}

// A controller on a scripted network in a bare world, with its reports and log lines.
struct ControllerWorld : ::testing::Test {
    eng::World world;
    eng::ads::ScriptedNetwork* sdk = nullptr;
    MediationController* controller = nullptr;
    std::vector<AdShowResult> reports;
    std::vector<std::string> lines;

    void SetUp() override {
        // Capture begins before the controller is added, so lines logged while it is being created
        // are kept too.
        eng::Log::Capture(&lines);
        // The cast holds only because the Scripted kind is requested here.
        sdk = static_cast<eng::ads::ScriptedNetwork*>(eng::ads::InstallNetwork(world, eng::ads::NetworkKind::Scripted));
        controller = world.CreateGameObject("Ads")->AddComponent<MediationController>();
    }
    // The log writes into a member of this fixture, so it must let go before the fixture is
    // destroyed.
    void TearDown() override { eng::Log::Capture(nullptr); }
    // Kept apart from SetUp so that a test can push its scripted fills before the first load.
    void Start() {
        controller->Initialization([this](AdShowResult r) { reports.push_back(r); }, "key", "inter", "reward", "banner");
    }
    void Run(float seconds) { world.RunFor(seconds, 1.f / 60.f); }
    int Count(AdShowResult r) const { return static_cast<int>(std::count(reports.begin(), reports.end(), r)); }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

TEST_F(ControllerWorld, ConsecutiveLoadFailuresWaitLongerAndASuccessResetsTheWait) {
    // Only seven outcomes are scripted. The eighth load finds nothing queued and fills, which ends
    // the series of failures.
    for (int i = 0; i < 7; ++i) sdk->Push(AdKind::Interstitial, ScriptedFill::NoFill);
    Start();
    std::vector<std::string> retries;
    const float expected[] = {2, 4, 8, 16, 32, 64, 64};
    double failedAt = -1;
    for (int failure = 0; failure < 7; ++failure) {
        const int before = controller->InterstitialRetryAttempt();
        ASSERT_TRUE([&] {
            // The limit is 70 simulated seconds, enough for the longest wait of 64 s and the load
            // after it.
            for (int frame = 0; frame < 60 * 70; ++frame) {
                // A rise of the attempt count marks the frame in which the failure arrived. It is
                // read before stepping, so the time taken below belongs to that frame.
                if (controller->InterstitialRetryAttempt() > before) return true;
                world.Step(1.f / 60.f);
            }
            return false;
        }()) << "failure " << failure;
        if (failure > 0) {
            // The next load starts once the previous failure's wait is over (loads take 0.1 s).
            EXPECT_NEAR(world.time().time - failedAt, expected[failure - 1] + sdk->LoadSeconds, 0.05) << failure;
        }
        failedAt = world.time().time;
    }
    // The sixth and seventh failures both wait 64 s and log the same line, so that value is listed
    // once.
    for (float delay : {2, 4, 8, 16, 32, 64}) EXPECT_TRUE(Logged("Load failed: NoFill\nRetrying in " + std::to_string(static_cast<int>(delay)) + "s...")) << delay;
    EXPECT_TRUE(Logged("Interstitial failed to load with error code: NoFill"));
    EXPECT_EQ(controller->RewardedRetryAttempt(), 0) << "each kind keeps its own count";
    // Long enough for the last wait of 64 s and the load that follows.
    Run(65.f);
    EXPECT_EQ(controller->InterstitialRetryAttempt(), 0) << "the eighth load filled";
    EXPECT_TRUE(Logged("Interstitial loaded"));
    EXPECT_EQ(sdk->LoadCount(AdKind::Interstitial), 8);
}

TEST_F(ControllerWorld, AWatchedRewardedAdvertReportsSuccessOnceAndLoadsTheNext) {
    Start();
    Run(0.5f);
    EXPECT_TRUE(Logged("Rewarded ad loaded"));
    reports.clear();
    controller->ShowRewardedAd();
    Run(1.f);
    // One show gives one Success, although the reward and the revenue are logged as separate
    // events. The Loaded after it comes from the load that starts when the advert is dismissed.
    EXPECT_EQ(reports, std::vector<AdShowResult>({AdShowResult::Success, AdShowResult::Loaded}));
    for (const char* line : {"Show Rewarded Ad", "Rewarded ad displayed", "Rewarded ad received reward",
                             "Rewarded ad revenue paid", "Rewarded ad dismissed", "Load Rewarded Ad"})
        EXPECT_TRUE(Logged(line)) << line;
    // One load at start-up and one after the dismissal.
    EXPECT_EQ(sdk->LoadCount(AdKind::Rewarded), 2);
}

TEST_F(ControllerWorld, AnInterstitialReportsSuccessOnRevenueAndFailedWhenClosed) {
    Start();
    Run(0.5f);
    reports.clear();
    controller->ShowInterstitial();
    Run(1.f);
    // A single interstitial gives two results: Success when revenue is paid, then Failed when it
    // closes. A listener must not take that Failed as cancelling the Success before it.
    EXPECT_EQ(reports, std::vector<AdShowResult>({AdShowResult::Success, AdShowResult::Failed, AdShowResult::Loaded}));
    EXPECT_TRUE(Logged("Interstitial revenue paid"));
    EXPECT_TRUE(Logged("Interstitial dismissed"));
}

TEST_F(ControllerWorld, ShowingWithNothingReadyAnswersAtOnce) {
    Start();
    // No frame has run since Start, so nothing can be loaded yet.
    controller->ShowRewardedAd();
    controller->ShowInterstitial();
    EXPECT_EQ(reports, std::vector<AdShowResult>({AdShowResult::FailedToLoad, AdShowResult::FailedToLoad}));
    controller->ShowRewardedInterstitialAd();
    EXPECT_EQ(reports.size(), 2u) << "the rewarded interstitial reports nothing";
    // All three shows log the line, including the rewarded interstitial, which sends no report.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ad not ready"), 3);
    EXPECT_EQ(sdk->LoadCount(AdKind::Rewarded), 0) << "a show starts no load";
}

TEST_F(ControllerWorld, DisplayFailureLoadsTheNextBeforeReportingAndCloseBeforeRewardSkips) {
    // Outcomes are used in the order they were pushed: the first load gets the display failure,
    // the second the early close.
    sdk->Push(AdKind::Rewarded, ScriptedFill::ShowFailure);
    sdk->Push(AdKind::Rewarded, ScriptedFill::CloseBeforeReward);
    Start();
    Run(0.5f);
    reports.clear();
    controller->ShowRewardedAd();
    // Shorter than the 0.1 s a load takes. The next load has started but not finished, so Failed
    // stands alone in the reports while the load count is already 2.
    Run(0.05f);
    EXPECT_EQ(reports, std::vector<AdShowResult>{AdShowResult::Failed});
    EXPECT_TRUE(Logged("Rewarded ad failed to display with error code: AdDisplayFailed"));
    EXPECT_EQ(sdk->LoadCount(AdKind::Rewarded), 2);
    // Gives the second load time to finish, so that the next show has an advert.
    Run(0.5f);
    reports.clear();
    controller->ShowRewardedAd();
    Run(1.f);
    EXPECT_EQ(Count(AdShowResult::Skipped), 1);
    EXPECT_EQ(Count(AdShowResult::Success), 0);
}

TEST_F(ControllerWorld, EveryKindStartsAlsoWithAnEmptyUnitAndBannersToggle) {
    // The strings given in Start name no unit for the rewarded interstitial or the MREC, yet both
    // are loaded.
    Start();
    Run(0.5f);
    EXPECT_EQ(sdk->LoadCount(AdKind::RewardedInterstitial), 1);
    EXPECT_TRUE(Logged("Banner ad loaded"));
    EXPECT_TRUE(Logged("MRec ad loaded"));
    // A loaded banner stays hidden until asked for, and each call then flips its state.
    EXPECT_FALSE(sdk->BannerShown(AdKind::Banner));
    controller->ShowBannerVisibility();
    EXPECT_TRUE(sdk->BannerShown(AdKind::Banner));
    controller->ShowBannerVisibility();
    EXPECT_FALSE(sdk->BannerShown(AdKind::Banner));
}

TEST(AdController, ReportLinesNameTheControllerAndTheOutcome) {
    eng::World world;
    auto* c = world.CreateGameObject("Video")->AddComponent<VexorLab::VideoAdsController>();
    // A line is made of the controller's type name, a text for the outcome and the outcome's own
    // name. Loaded has no text of its own and gets the one for an unknown error.
    const std::pair<AdShowResult, const char*> cases[] = {
        {AdShowResult::Failed, "VexorLab.VideoAdsController - ShowAdResult 광고 시청 실패 Failed"},
        {AdShowResult::Success, "VexorLab.VideoAdsController - ShowAdResult 광고 시청 완료 Success"},
        {AdShowResult::Skipped, "VexorLab.VideoAdsController - ShowAdResult 광고 스킵(Skipped) Skipped"},
        {AdShowResult::Cancel, "VexorLab.VideoAdsController - ShowAdResult 광고 취소 Cancel"},
        {AdShowResult::Close, "VexorLab.VideoAdsController - ShowAdResult 광고가 닫힘 Close"},
        {AdShowResult::EmptyAds, "VexorLab.VideoAdsController - ShowAdResult 모든 광고 소진 EmptyAds"},
        {AdShowResult::AdsAutoSkip, "VexorLab.VideoAdsController - ShowAdResult 광고 자동 스킵 AdsAutoSkip"},
        {AdShowResult::Loaded, "VexorLab.VideoAdsController - ShowAdResult 알수 없는 에러 Loaded"},
    };
    for (const auto& [result, line] : cases) EXPECT_EQ(c->ShowAdResultLine(result), line);
    // The media name is the type name without its "Controller" ending.
    EXPECT_EQ(c->MediaName(), "VexorLab.VideoAds");

    std::string error;
    // The entry is called "videoads", which is contained in "VexorLab.VideoAds" when case is
    // ignored, so the controller finds its key and its placement here.
    auto settings = VexorLab::GameSetting::FromJson(
        R"({"SharedInfo": {"adsData": [{"mediaName": "videoads", "appID": "video-key",
            "adPlacements": [{"adType": "Banner", "placementID": "b"}]}]}})",
        "test.json", &error);
    ASSERT_TRUE(settings) << error;
    std::vector<AdShowResult> heard;
    // The controller is given a pointer into the local optional, which lives until the end of the
    // test.
    c->Initialization(&*settings, [&](AdShowResult r) { heard.push_back(r); });
    EXPECT_EQ(c->appId, "video-key");
    ASSERT_EQ(c->placementIds().size(), 1u);
    c->ShowAdResult(AdShowResult::Success);
    EXPECT_EQ(heard, std::vector<AdShowResult>{AdShowResult::Success});
}

}  // namespace
