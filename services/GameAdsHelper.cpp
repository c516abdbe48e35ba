#include "services/GameAdsHelper.h"

#include "platform/Log.h"
#include "services/AdsManager.h"
#include "ui/GameUIManager.h"

using VexorLab::AdShowResult;
using VexorLab::AdsManager;

namespace {
GameUIManager* Ui() { return GameUIManager::IsValid() ? GameUIManager::Instance() : nullptr; }
}  // namespace

void GameAdsHelper::Init() {
    eng::Ref<GameAdsHelper> self(this);
    if (AdsManager* ads = AdsManager::Instance())
        ads->Initialization(settings, [self](AdShowResult r) { if (GameAdsHelper* h = self.get()) h->OnAdResult(r); });
}

bool GameAdsHelper::IsAdsAvailable() const {
    AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsAvailable();
}

bool GameAdsHelper::IsRequestOpen() const {
    AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsRequestOpen();
}

AdCallbackTable GameAdsHelper::SameForEveryOutcome(Method::FunctionVoid callback) {
    return {{AdShowResult::Success, callback}, {AdShowResult::Failed, callback}, {AdShowResult::Skipped, callback}};
}

void GameAdsHelper::OnRewardedAd(std::optional<AdCallbackTable> callbackDict) {
    // A second request while one is open would take over the first one's table, so the
    // first requester would never hear back.
    if (IsRequestOpen()) {
        eng::Log::Warning("adverts: a rewarded advert was asked for while another is open; ignored");
        return;
    }
    CallbackDict = std::move(callbackDict);
    OnAds(nullptr, VexorLab::ADTYPE::RewardedVidio);
}

void GameAdsHelper::OnInterstitialAd(std::optional<AdCallbackTable> callbackDict) {
    if (IsRequestOpen()) {
        eng::Log::Warning("adverts: an interstitial was asked for while another advert is open; ignored");
        return;
    }
    CallbackDict = std::move(callbackDict);
    OnAds(nullptr, VexorLab::ADTYPE::InterstitialVidio);
}

void GameAdsHelper::OnAds(const char* adName, VexorLab::ADTYPE adType) {
    (void)adName;
    // Only full-screen adverts answer with an outcome; pausing for any other kind would
    // never end.
    if (adType != VexorLab::ADTYPE::RewardedVidio && adType != VexorLab::ADTYPE::InterstitialVidio) {
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowAd(adType);
        return;
    }
    ++requests_;
    world().time().timeScale = 0.f;
    GameUIManager* ui = Ui();
    if (ui) ui->SetIndicator(true);
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->ShowAd(adType);
    } else {
        OnAdResult(AdShowResult::Failed);
    }
}

void GameAdsHelper::OnAdResult(AdShowResult result) {
    ++outcomes_;
    eng::Log::Info(VexorLab::AdShowResultName(result));
    GameUIManager* ui = Ui();
    // The settings panel keeps the game as it is; it resumes the game when it closes.
    const eng::GameObject* setting = ui ? ui->GoSettingUI.get() : nullptr;
    if (!setting || !setting->activeSelf()) world().time().timeScale = 1.f;
    if (ui) ui->SetIndicator(false);
    if (!CallbackDict) return;
    auto it = CallbackDict->find(result);
    if (it == CallbackDict->end() || !it->second) return;
    // The callback may ask for the next advert, which replaces the table.
    Method::FunctionVoid callback = it->second;
    callback();
}
