/*
 * Initialises the social SDK on waking and signals an activation from its callback and on each
 * resume, provided the SDK reports itself initialised.
 */
#include "services/SocialAnalyticsController.h"

#include "platform/World.h"
#include "platform/analytics/AnalyticsSdks.h"

namespace VexorLab {

void SocialAnalyticsController::Awake() {
    if (world().application().platform == eng::RuntimePlatform::IPhonePlayer)
        world().application().setTargetFrameRate(60);
    eng::SocialSdk::Get().Init([self = eng::Ref<SocialAnalyticsController>(this)] {
        if (SocialAnalyticsController* s = self.get()) s->InitCallback();
    });
}

void SocialAnalyticsController::InitCallback() {
    // The callback carries no result, so the SDK is asked whether initialisation worked.
    if (eng::SocialSdk::Get().IsInitialized()) eng::SocialSdk::Get().ActivateApp();
}

void SocialAnalyticsController::OnApplicationPause(bool paused) {
    // A resume before initialisation finishes is skipped here.
    if (!paused && eng::SocialSdk::Get().IsInitialized()) eng::SocialSdk::Get().ActivateApp();
}

}  // namespace VexorLab
