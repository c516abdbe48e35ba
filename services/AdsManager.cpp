/*
 * Takes a full-screen advert request, hands it to the mediation controller and reports its outcome
 * to the handler given at Initialization. Initialization must succeed first, as it reads the
 * placements and chooses the network; before that, such a request fails at once. Controller
 * answers come in through AdResult, which ends the request on a final one, while Update ends it
 * when none arrives in time. All these paths meet in EndRequest and share requestOpen_, which
 * keeps an outcome that comes after the end from being reported again.
 */
#include "services/AdsManager.h"

#include "platform/Log.h"
#include "platform/ads/MediationSdk.h"
#include "services/AnalyticsManager.h"
#include "services/MediationController.h"

namespace VexorLab {

void AdsManager::OnSingletonAwake() {
    if (!mediationController) mediationController = GetComponent<MediationController>();
}

bool AdsManager::IsAvailable() const { return available_ && mediationController; }

void AdsManager::Initialization(const GameSetting* settingsData, std::function<void(AdShowResult)> showResult) {
    OnAdShowResult = std::move(showResult);
    // Cleared first so that a repeated call that returns early below leaves adverts unavailable
    // instead of keeping the earlier state.
    available_ = false;
    if (!settingsData) {
        eng::Log::Error("adverts: no settings asset; no advert can be shown");
        return;
    }
    const ADS* entry = settingsData->GetAdData(kMediationMediaName, OSType::AOS);
    if (!entry) {
        eng::Log::Error(std::string("adverts: the settings asset has no AOS entry for the mediation network \"") +
                        kMediationMediaName + "\"; no advert can be shown");
        return;
    }
    if (!entry->hasPlacements) {
        eng::Log::Error("adverts: the mediation entry \"" + entry->mediaName +
                        "\" of the settings asset has no adPlacements; no advert can be shown");
        return;
    }
    // A kind without a placement keeps an empty id; if a kind is listed twice, the later entry
    // wins.
    std::string rewarded, interstitial, banner;
    for (const AdUnit& unit : entry->adPlacements) {
        if (unit.adType == ADTYPE::RewardedVidio) rewarded = unit.placementID;
        if (unit.adType == ADTYPE::InterstitialVidio) interstitial = unit.placementID;
        if (unit.adType == ADTYPE::Banner) banner = unit.placementID;
    }
    // Uses the known controller, then one already on this object, and adds a new one only when
    // both are missing.
    MediationController* controller = mediationController.get();
    if (!controller) controller = GetComponent<MediationController>();
    if (!controller) controller = gameObject()->AddComponent<MediationController>();
    mediationController = controller;

    const eng::ads::SdkSetup& setup = eng::ads::Setup(world());
    // An override from the SDK setup wins over the settings asset; an unreadable network name
    // there falls back to the house network.
    if (setup.overrideKind) {
        controller->Network = *setup.overrideKind;
    } else if (auto kind = eng::ads::ParseNetworkKind(settingsData->AdNetwork)) {
        controller->Network = *kind;
    } else {
        eng::Log::Error("adverts: the settings asset's AdNetwork \"" + settingsData->AdNetwork +
                        "\" is not a network of this build (house, scripted); the house network serves");
        controller->Network = eng::ads::NetworkKind::House;
    }
    available_ = true;
    // The callback holds a Ref instead of a bare this, so an answer arriving after this manager is
    // destroyed is dropped.
    eng::Ref<AdsManager> self(this);
    controller->Initialization([self](AdShowResult r) { if (AdsManager* m = self.get()) m->AdResult(r); },
                               entry->appID, interstitial, rewarded, banner, "", "");
}

void AdsManager::SetIndicator(bool isState) {
    if (eng::GameObject* panel = IndicatorPanel.get()) panel->SetActive(isState);
}

bool AdsManager::ShowAd(ADTYPE adType) {
    const bool fullScreen = adType == ADTYPE::RewardedVidio || adType == ADTYPE::InterstitialVidio;
    // Nothing is shown for the other kinds, so nothing would turn the panel off again.
    if (!fullScreen) return true;
    SetIndicator(true);
    requestOpen_ = true;
    requestAge_ = 0.f;
    MediationController* controller = IsAvailable() ? mediationController.get() : nullptr;
    if (!controller) {
        EndRequest(AdShowResult::Failed);
        return true;
    }
    // Marks the time spent inside the controller's call, so AdResult can tell an immediate load
    // failure that answers this request from one reported at another time.
    inShowCall_ = true;
    notReadyInShowCall_ = false;
    if (adType == ADTYPE::RewardedVidio) {
        controller->ShowRewardedAd();
    } else {
        controller->ShowInterstitial();
    }
    inShowCall_ = false;
    // The controller answers "nothing ready" as a load failure at once; for the requester
    // the advert was not shown.
    if (notReadyInShowCall_ && requestOpen_) EndRequest(AdShowResult::Failed);
    return true;
}

void AdsManager::AdResult(AdShowResult result) {
    SetIndicator(false);
    if (inShowCall_ && result == AdShowResult::FailedToLoad) {
        notReadyInShowCall_ = true;
        return;
    }
    // Other results, such as Opened or Close, leave the request open until a final one or the
    // timeout.
    const bool final = result == AdShowResult::Success || result == AdShowResult::Failed || result == AdShowResult::Skipped;
    if (final && requestOpen_) EndRequest(result);
}

void AdsManager::EndRequest(AdShowResult result) {
    // Cleared before the handler runs, so the handler can start a new request without having it
    // closed on return.
    requestOpen_ = false;
    SetIndicator(false);
    if (OnAdShowResult) OnAdShowResult(result);
}

void AdsManager::Update() {
    if (!requestOpen_) return;
    // Unscaled time keeps the timeout counting even when the game's time scale is zero.
    requestAge_ += world().time().unscaledDeltaTime;
    if (requestAge_ < RequestTimeout) return;
    eng::Log::Warning("adverts: no outcome within " + std::to_string(static_cast<int>(RequestTimeout)) +
                      " s; the request ends as Failed");
    EndRequest(AdShowResult::Failed);
}

void AdsManager::OnApplicationPause(bool paused) {
    // Without a current placement there is no advert timer to pause or resume.
    if (PlacementId.empty()) return;
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    if (!analytics) return;
    if (paused) {
        analytics->AdPauseTimerEvent(PlacementId);
    } else {
        analytics->AdResumeTimerEvent(PlacementId);
    }
}

}  // namespace VexorLab
