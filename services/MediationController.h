#pragma once
// The one component that talks to the ad-mediation SDK: starts it with the key, keeps one
// interstitial, one rewarded and one rewarded-interstitial advert loading in the background
// (retrying failed loads after 2, 4, 8 ... 64 seconds of game time), creates the banner and
// the medium rectangle, shows adverts on request and turns every SDK event into an
// AdShowResult for its one result sink. It keeps no request state.
//
// A rewarded advert closed before its reward reports Skipped, so that every show ends with
// an outcome.
#include <functional>
#include <optional>
#include <string>

#include "platform/World.h"
#include "platform/ads/MediationSdk.h"
#include "services/AdShowResult.h"

namespace VexorLab {

class MediationController : public eng::Behaviour {
public:
    // The network to install when the world has no SDK yet.
    eng::ads::NetworkKind Network = eng::ads::NetworkKind::House;

    void Initialization(std::function<void(AdShowResult)> handle, std::string mediationSdkKey,
                        std::string interstitialAdUnitId, std::string rewardedAdUnitId, std::string bannerAdUnitId,
                        std::string rewardedInterstitialAdUnitId = "", std::string mRecAdUnitId = "");
    void Initialization();

    void ShowInterstitial();
    void ShowRewardedAd();
    void ShowRewardedInterstitialAd();
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadRewardedInterstitialAd();
    void ShowBannerVisibility();
    void ShowMRecVisibility();

    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeRewardedInterstitialAds();
    void InitializeBannerAds();
    void InitializeMRecAds();

    // Seconds before the next load after `attempt` consecutive failures: 2^min(6, attempt).
    static float RetryDelaySeconds(int attempt);

    eng::ads::MediationSdk* Sdk() const { return sdk_.get(); }
    int InterstitialRetryAttempt() const { return interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return rewardedRetryAttempt; }
    int RewardedInterstitialRetryAttempt() const { return rewardedInterstitialRetryAttempt; }
    const std::string& RewardedAdUnitId() const { return rewardedAdUnitId; }

    std::function<void(AdShowResult)> OnShowResult;

private:
    friend class AdsManager;
    // The three background-loaded kinds share their steps; these are their differences.
    struct FullScreen {
        eng::ads::AdKind kind;
        std::string* unit;
        int* retryAttempt;
        void (MediationController::*load)();
        const char* loadingLine;
        const char* loadedLine;
        const char* failedToLoadLine;
        const char* failedToDisplayLine;
        const char* displayedLine;
        const char* clickedLine;
        const char* dismissedLine;
        const char* rewardLine;
        const char* revenueLine;
        bool earned = false;  // the advert on screen has paid its reward
        bool shown = false;
    };
    void Report(AdShowResult result);
    void Subscribe(FullScreen& k);
    void Load(FullScreen& k);
    void InitializeBanner(eng::ads::AdKind kind, const std::string& unit, const char* name, bool clickSucceeds);

    std::string mediationSdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string rewardedInterstitialAdUnitId;
    std::string bannerAdUnitId;
    std::string mRecAdUnitId;
    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;

    eng::Ref<eng::ads::MediationSdk> sdk_;
    FullScreen interstitial_{eng::ads::AdKind::Interstitial, &interstitialAdUnitId, &interstitialRetryAttempt,
                             &MediationController::LoadInterstitial, "Loading...", "Interstitial loaded",
                             "Interstitial failed to load with error code: ",
                             "Interstitial failed to display with error code: ", nullptr, nullptr,
                             "Interstitial dismissed", nullptr, "Interstitial revenue paid"};
    FullScreen rewarded_{eng::ads::AdKind::Rewarded, &rewardedAdUnitId, &rewardedRetryAttempt,
                         &MediationController::LoadRewardedAd, "Load Rewarded Ad", "Rewarded ad loaded",
                         "Rewarded ad failed to load with error code: ",
                         "Rewarded ad failed to display with error code: ", "Rewarded ad displayed",
                         "Rewarded ad clicked", "Rewarded ad dismissed", "Rewarded ad received reward",
                         "Rewarded ad revenue paid"};
    FullScreen rewardedInterstitial_{eng::ads::AdKind::RewardedInterstitial, &rewardedInterstitialAdUnitId,
                                     &rewardedInterstitialRetryAttempt, &MediationController::LoadRewardedInterstitialAd,
                                     "Load Rewarded Interstitial Ad", "Rewarded interstitial ad loaded",
                                     "Rewarded interstitial ad failed to load with error code: ",
                                     "Rewarded interstitial ad failed to display with error code: ",
                                     "Rewarded interstitial ad displayed", "Rewarded interstitial ad clicked",
                                     "Rewarded interstitial ad dismissed", "Rewarded interstitial ad received reward",
                                     "Rewarded interstitial ad revenue paid"};
};

}  // namespace VexorLab
