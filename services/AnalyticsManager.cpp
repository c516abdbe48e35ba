#include "services/AnalyticsManager.h"

#include "platform/GameObject.h"

namespace VexorLab {

void AnalyticsManager::OnSingletonAwake() {
    std::vector<AnalyticsInterface*> found;
    gameObject()->GetComponents<AnalyticsInterface>(found);
    AnalyticsInterfaces.assign(found.begin(), found.end());
}

void AnalyticsManager::Start() {
    ForEach([this](AnalyticsInterface& a) { a.Initialize(GameSetting); });
}

void AnalyticsManager::LevelEvent(int level, int userScore) {
    ForEach([&](AnalyticsInterface& a) { a.LevelEvent(level, userScore); });
}

void AnalyticsManager::AdStartTimerEvent(const std::string& placementId) {
    ForEach([&](AnalyticsInterface& a) { a.AdStartTimerEvent(placementId); });
}

void AnalyticsManager::AdPauseTimerEvent(const std::string& placementId) {
    ForEach([&](AnalyticsInterface& a) { a.AdPauseTimerEvent(placementId); });
}

void AnalyticsManager::AdResumeTimerEvent(const std::string& placementId) {
    ForEach([&](AnalyticsInterface& a) { a.AdResumeTimerEvent(placementId); });
}

}  // namespace VexorLab
