/*
 * Forwards the start and the three buttons to the ad manager, doing nothing when there is no
 * instance.
 */
#include "services/GameManager.h"

#include "services/AdsManager.h"

namespace VexorLab {

void GameManager::Start() {
    // The listener must be given but may be empty; outcomes are dropped here.
    if (AdsManager* ads = AdsManager::Instance()) ads->Initialization(settings, [](AdShowResult) {});
}

void GameManager::OnClickInterstitial() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowAd(ADTYPE::InterstitialVidio);
}

void GameManager::OnClickRewarded() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowAd(ADTYPE::RewardedVidio);
}

void GameManager::OnClickBanner() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowAd(ADTYPE::Banner);
}

}  // namespace VexorLab
