#include "services/AnalyticsManager.h"

namespace VexorLab {

// Nothing to fan out to until the analytics back ends exist.
void AnalyticsManager::AdPauseTimerEvent(const std::string& placementId) { (void)placementId; }
void AnalyticsManager::AdResumeTimerEvent(const std::string& placementId) { (void)placementId; }

}  // namespace VexorLab
