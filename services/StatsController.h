#pragma once
// The progression back end: "D3" level names, start or complete by the score, and the
// advert timers.
#include <string>

#include "platform/analytics/AnalyticsSdks.h"
#include "services/AnalyticsInterface.h"

namespace VexorLab {

class StatsController : public AnalyticsInterface {
public:
    void Initialize(const GameSetting* gameSetting) override;
    void LoginEvent() override {}
    void LevelEvent(int level, int userScore = 0) override;
    void PurchaseEvent(float, float, const std::string&, const std::string&, int = 1, const std::string& = "",
                       const std::string& = "", const std::string& = "") override {}
    void AdStartTimerEvent(const std::string& placementId) override;
    void AdPauseTimerEvent(const std::string& placementId) override;
    void AdResumeTimerEvent(const std::string& placementId) override;

    // The tracking-authorisation answer: whatever it is, the SDK starts.
    void OnTrackingAuthorization(eng::TrackingAuthorization status);

    // "Level_" and the level with at least three digits: 7 gives Level_007.
    static std::string LevelName(int level);

private:
    void StatsInitialize();
};

}  // namespace VexorLab
