/*
 * Runs the ad SDK through its event callbacks: full-screen adverts are kept loaded, and what
 * happens to them becomes AdShowResult values for OnShowResult. Setup has two steps:
 * Initialization stores the ids and starts the SDK, and the SDK's own callback then subscribes,
 * loads and creates the banners. From there each full-screen kind cycles through load, show, and
 * load again after it is hidden or fails to display. The three kinds share this code through
 * FullScreen records, which point at the controller's own ids and counters, so a callback must
 * check its reference to the controller before touching a record.
 */
#include "services/MediationController.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace VexorLab {

using eng::ads::AdKind;
using eng::ads::ErrorCodeName;

namespace {
// Caps the retry delay at 2^6 = 64 seconds.
constexpr int kMaxRetryExponent = 6;
}

// Attempt 1 gives 2 seconds and attempt 3 gives 8; attempt 9 is cut to exponent 6 and gives 64.
float MediationController::RetryDelaySeconds(int attempt) {
    return std::pow(2.f, static_cast<float>(std::min(kMaxRetryExponent, attempt)));
}

void MediationController::Report(AdShowResult result) {
    if (OnShowResult) OnShowResult(result);
}

void MediationController::Initialization(std::function<void(AdShowResult)> handle, std::string sdkKey,
                                         std::string interstitialUnit, std::string rewardedUnit, std::string bannerUnit,
                                         std::string rewardedInterstitialUnit, std::string mRecUnit) {
    // The sink, key and ids are stored first, because the call at the end hands over the key, and
    // the SDK's callback loads with these ids and reports to this sink.
    OnShowResult = std::move(handle);
    mediationSdkKey = std::move(sdkKey);
    interstitialAdUnitId = std::move(interstitialUnit);
    rewardedAdUnitId = std::move(rewardedUnit);
    bannerAdUnitId = std::move(bannerUnit);
    rewardedInterstitialAdUnitId = std::move(rewardedInterstitialUnit);
    mRecAdUnitId = std::move(mRecUnit);
    Initialization();
}

void MediationController::Initialization() {
    // An SDK already installed in the world is used as it is; Network matters only when there is
    // none.
    eng::ads::MediationSdk* sdk = eng::ads::InstalledSdk(world());
    if (!sdk) sdk = eng::ads::InstallNetwork(world(), Network);
    sdk_ = sdk;
    sdk->SetSdkKey(mediationSdkKey);
    // Nothing is loaded until this callback runs. It holds a reference instead of a bare this, and
    // does nothing if the controller is gone by then.
    sdk->InitializeSdk([self = eng::Ref<MediationController>(this)](const eng::ads::SdkConfiguration& config) {
        MediationController* c = self.get();
        if (!c) return;
        eng::Log::Info("Mediation SDK initialized: " + config.networkName);
        c->InitializeInterstitialAds();
        c->InitializeRewardedAds();
        c->InitializeRewardedInterstitialAds();
        c->InitializeBannerAds();
        c->InitializeMRecAds();
    });
}

// ---- full-screen kinds ------------------------------------------------------------------

void MediationController::Subscribe(FullScreen& k) {
    // Handlers are assigned, one for each event, and every one carries the same two captures: the
    // reference to the controller and a pointer to its record for this kind.
    eng::ads::AdEvents& ev = sdk_->Events(k.kind);
    eng::Ref<MediationController> self(this);
    FullScreen* kind = &k;
    ev.onLoaded = [self, kind](const std::string&, const eng::ads::AdInfo&) {
        // The record lives inside the controller, so this test has to come before any use of kind.
        if (!self) return;
        *kind->retryAttempt = 0;
        eng::Log::Info(kind->loadedLine);
        self->Report(AdShowResult::Loaded);
    };
    ev.onLoadFailed = [self, kind](const std::string&, const eng::ads::ErrorInfo& error) {
        MediationController* c = self.get();
        if (!c) return;
        *kind->retryAttempt += 1;
        // The counter has already gone up, so the first failure waits 2 seconds and the second 4.
        // A successful load sets it back to 0.
        const float delay = RetryDelaySeconds(*kind->retryAttempt);
        eng::Log::Info(std::string("Load failed: ") + ErrorCodeName(error.code) + "\nRetrying in " +
                       std::to_string(static_cast<int>(delay)) + "s...");
        eng::Log::Info(kind->failedToLoadLine + std::string(ErrorCodeName(error.code)));
        c->Report(AdShowResult::FailedToLoad);
        // The controller can disappear during the wait, so the delayed call tests the reference
        // again. Each failed retry comes back through onLoadFailed, which keeps the chain going
        // until a load succeeds.
        c->Invoke([self, kind] {
            if (MediationController* m = self.get()) (m->*(kind->load))();
        }, delay);
    };
    ev.onDisplayFailed = [self, kind](const std::string&, const eng::ads::ErrorInfo& error, const eng::ads::AdInfo&) {
        MediationController* c = self.get();
        if (!c) return;
        eng::Log::Info(kind->failedToDisplayLine + std::string(ErrorCodeName(error.code)));
        // The next load is requested before the failure is reported, so the sink is called with a
        // replacement already asked for.
        kind->shown = false;
        (c->*(kind->load))();
        c->Report(AdShowResult::Failed);
    };
    ev.onDisplayed = [self, kind](const std::string&, const eng::ads::AdInfo&) {
        if (!self) return;
        kind->shown = true;
        // Cleared at each display, so that a reward from the previous advert can't count for this
        // one.
        kind->earned = false;
        // The interstitial record has null displayed and clicked lines, and a null line means no
        // log.
        if (kind->displayedLine) eng::Log::Info(kind->displayedLine);
    };
    ev.onClicked = [self, kind](const std::string&, const eng::ads::AdInfo&) {
        if (self && kind->clickedLine) eng::Log::Info(kind->clickedLine);
    };
    ev.onRevenuePaid = [self, kind](const std::string&, const eng::ads::AdInfo&) {
        MediationController* c = self.get();
        if (!c) return;
        eng::Log::Info(kind->revenueLine);
        (void)c->sdk_->GetConfiguration();
        // Interstitials pay no reward, so their revenue event stands for success; the rewarded
        // kinds report Success from onReceivedReward instead.
        if (kind->kind == AdKind::Interstitial) c->Report(AdShowResult::Success);
    };
    ev.onReceivedReward = [self, kind](const std::string&, const eng::ads::Reward&, const eng::ads::AdInfo&) {
        // A null rewardLine also marks a kind without rewards, whose reward events are ignored.
        if (!self || !kind->rewardLine) return;
        kind->earned = true;
        eng::Log::Info(kind->rewardLine);
        self->Report(AdShowResult::Success);
    };
    ev.onHidden = [self, kind](const std::string&, const eng::ads::AdInfo&) {
        MediationController* c = self.get();
        if (!c) return;
        eng::Log::Info(kind->dismissedLine);
        // Worked out before shown is cleared below. A rewarded advert with shown true and earned
        // false reports Skipped; with earned true it reports nothing here, as Success has already
        // gone out.
        const bool gaveUp = kind->kind != AdKind::Interstitial && kind->shown && !kind->earned;
        kind->shown = false;
        (c->*(kind->load))();
        if (kind->kind == AdKind::Interstitial) {
            c->Report(AdShowResult::Failed);
        } else if (gaveUp) {
            c->Report(AdShowResult::Skipped);
        }
    };
}

void MediationController::Load(FullScreen& k) {
    // Before Initialization has set the SDK, a load request does nothing.
    if (!sdk_) return;
    eng::Log::Info(k.loadingLine);
    // The unit id is read through the pointer at each load, so a changed id takes effect from the
    // next one.
    sdk_->Load(k.kind, *k.unit);
}

void MediationController::InitializeInterstitialAds() {
    if (!sdk_) return;
    // Handlers go in before the first load, so that its result can't arrive without one.
    Subscribe(interstitial_);
    LoadInterstitial();
}
void MediationController::InitializeRewardedAds() {
    if (!sdk_) return;
    Subscribe(rewarded_);
    LoadRewardedAd();
}
void MediationController::InitializeRewardedInterstitialAds() {
    if (!sdk_) return;
    Subscribe(rewardedInterstitial_);
    LoadRewardedInterstitialAd();
}
void MediationController::LoadInterstitial() { Load(interstitial_); }
void MediationController::LoadRewardedAd() { Load(rewarded_); }
void MediationController::LoadRewardedInterstitialAd() { Load(rewardedInterstitial_); }

void MediationController::ShowInterstitial() {
    // Showing never starts a load; an advert that isn't ready is left to the background cycle.
    if (sdk_ && sdk_->IsReady(AdKind::Interstitial, interstitialAdUnitId)) {
        eng::Log::Info("ShowInterstitial");
        sdk_->Show(AdKind::Interstitial, interstitialAdUnitId);
    } else {
        eng::Log::Info("Ad not ready");
        Report(AdShowResult::FailedToLoad);
    }
}

void MediationController::ShowRewardedAd() {
    if (sdk_ && sdk_->IsReady(AdKind::Rewarded, rewardedAdUnitId)) {
        eng::Log::Info("Show Rewarded Ad");
        sdk_->Show(AdKind::Rewarded, rewardedAdUnitId);
    } else {
        Report(AdShowResult::FailedToLoad);
        eng::Log::Info("Ad not ready");
    }
}

void MediationController::ShowRewardedInterstitialAd() {
    if (sdk_ && sdk_->IsReady(AdKind::RewardedInterstitial, rewardedInterstitialAdUnitId)) {
        eng::Log::Info("Show Rewarded Interstitial Ad");
        sdk_->Show(AdKind::RewardedInterstitial, rewardedInterstitialAdUnitId);
    } else {
        eng::Log::Info("Ad not ready");
    }
}

// ---- banner and medium rectangle --------------------------------------------------------

void MediationController::InitializeBanner(AdKind kind, const std::string& unit, const char* name, bool clickSucceeds) {
    if (!sdk_) return;
    eng::ads::AdEvents& ev = sdk_->Events(kind);
    eng::Ref<MediationController> self(this);
    // An owned string, which the handlers copy and can build log lines from with +.
    const std::string label = name;
    ev.onLoaded = [self, label](const std::string&, const eng::ads::AdInfo&) {
        if (!self) return;
        eng::Log::Info(label + " ad loaded");
        self->Report(AdShowResult::Loaded);
    };
    // Unlike the full-screen kinds, a failed load here is only reported; this controller schedules
    // no retry.
    ev.onLoadFailed = [self, label](const std::string&, const eng::ads::ErrorInfo& error) {
        if (!self) return;
        eng::Log::Info(label + " ad failed to load with error code: " + ErrorCodeName(error.code));
        self->Report(AdShowResult::FailedToLoad);
    };
    ev.onClicked = [self, label, clickSucceeds](const std::string&, const eng::ads::AdInfo&) {
        if (!self) return;
        eng::Log::Info(label + " ad clicked");
        // A click counts as Success only for the medium rectangle, the one caller that passes
        // true.
        if (clickSucceeds) self->Report(AdShowResult::Success);
    };
    ev.onRevenuePaid = [self, label](const std::string&, const eng::ads::AdInfo&) {
        if (!self) return;
        eng::Log::Info(label + " ad revenue paid");
        (void)self->sdk_->GetConfiguration();
    };
    // The banner goes to the top on a black background; the medium rectangle goes to the bottom,
    // and its background is left alone.
    const bool banner = kind == AdKind::Banner;
    sdk_->CreateBanner(kind, unit, banner ? eng::ads::ScreenPosition::TopCenter : eng::ads::ScreenPosition::BottomCenter);
    if (banner) sdk_->SetBannerBackgroundColor(kind, eng::Color::Black());
}

void MediationController::InitializeBannerAds() { InitializeBanner(AdKind::Banner, bannerAdUnitId, "Banner", false); }
void MediationController::InitializeMRecAds() { InitializeBanner(AdKind::MRec, mRecAdUnitId, "MRec", true); }

void MediationController::ShowBannerVisibility() {
    if (!sdk_) return;
    if (isBannerShowing) {
        eng::Log::Info("Show Banner");
        sdk_->HideBanner(AdKind::Banner);
    } else {
        eng::Log::Info("Hide Banner");
        sdk_->ShowBanner(AdKind::Banner);
    }
    // The flag records what was last requested, not what the SDK has on screen. It stays unchanged
    // when there is no SDK.
    isBannerShowing = !isBannerShowing;
}

// A toggle: the flag starts false, so the first call shows the rectangle and the second hides it.
void MediationController::ShowMRecVisibility() {
    if (!sdk_) return;
    if (isMRecShowing) {
        sdk_->HideBanner(AdKind::MRec);
    } else {
        sdk_->ShowBanner(AdKind::MRec);
    }
    isMRecShowing = !isMRecShowing;
}

}  // namespace VexorLab
