/*
 * Passes level results and advert timers on to the progression SDK singleton and holds no state of
 * its own. Initialize leads to StatsInitialize at once, except on iPhone, where the SDK starts
 * after the tracking prompt has been answered.
 */
#include "services/StatsController.h"

#include <cstdio>

#include "platform/World.h"

namespace VexorLab {

std::string StatsController::LevelName(int level) {
    // The minus sign stands before the padded digits, as "D3" writes -5 as -005.
    char buf[32];
    // Widened before the negation, so that the lowest int does not overflow: -5 gives the
    // magnitude 5 and the name Level_-005.
    const long long magnitude = level < 0 ? -static_cast<long long>(level) : level;
    std::snprintf(buf, sizeof buf, "Level_%s%03lld", level < 0 ? "-" : "", magnitude);
    return buf;
}

void StatsController::Initialize(const GameSetting*) {
    if (world().application().platform == eng::RuntimePlatform::IPhonePlayer) {
        eng::ProgressionSdk::Get().RequestTrackingAuthorization(
            [self = eng::Ref<StatsController>(this)](eng::TrackingAuthorization status) {
                if (StatsController* s = self.get()) s->OnTrackingAuthorization(status);
            });
        return;
    }
    StatsInitialize();
}

void StatsController::OnTrackingAuthorization(eng::TrackingAuthorization status) {
    switch (status) {
        case eng::TrackingAuthorization::NotDetermined:
        case eng::TrackingAuthorization::Restricted:
        case eng::TrackingAuthorization::Denied:
        case eng::TrackingAuthorization::Authorized:
            StatsInitialize();
            break;
    }
}

void StatsController::StatsInitialize() { eng::ProgressionSdk::Get().Initialize(); }

void StatsController::LevelEvent(int level, int userScore) {
    eng::ProgressionSdk& sdk = eng::ProgressionSdk::Get();
    // A score of zero or less means the level has begun, which is what the default argument sends;
    // 250 reports a completion with that score.
    if (userScore <= 0) {
        sdk.SendProgression(eng::ProgressionStatus::Start, LevelName(level), "Level_Progress");
    } else {
        sdk.SendProgression(eng::ProgressionStatus::Complete, LevelName(level), "Level_Progress", userScore);
    }
}

void StatsController::AdStartTimerEvent(const std::string& placementId) {
    eng::ProgressionSdk::Get().StartTimer(placementId);
}
void StatsController::AdPauseTimerEvent(const std::string& placementId) {
    eng::ProgressionSdk::Get().PauseTimer(placementId);
}
void StatsController::AdResumeTimerEvent(const std::string& placementId) {
    eng::ProgressionSdk::Get().ResumeTimer(placementId);
}

}  // namespace VexorLab
