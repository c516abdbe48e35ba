#pragma once
// Stand-in for the analytics manager until its back ends exist: the advert layer hands it
// the pause and resume of an advert's timer, which it takes and does nothing with yet.
#include <string>

#include "library/VexorLab/MonoSingleton.h"

namespace VexorLab {

class AnalyticsManager : public MonoSingleton<AnalyticsManager> {
public:
    void AdPauseTimerEvent(const std::string& placementId);
    void AdResumeTimerEvent(const std::string& placementId);
};

}  // namespace VexorLab
