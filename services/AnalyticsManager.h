#pragma once
// The one fan-out point of the analytics back ends: every AnalyticsInterface component on
// this object, in component order, collected when the manager registers and initialised
// with the settings asset when the scene starts.
#include <string>
#include <vector>

#include "library/VexorLab/MonoSingleton.h"
#include "services/AnalyticsInterface.h"

namespace VexorLab {

class GameSetting;

class AnalyticsManager : public MonoSingleton<AnalyticsManager> {
public:
    const VexorLab::GameSetting* GameSetting = nullptr;
    std::vector<eng::Ref<AnalyticsInterface>> AnalyticsInterfaces;

    void LevelEvent(int level, int userScore = 0);
    void AdStartTimerEvent(const std::string& placementId);
    void AdPauseTimerEvent(const std::string& placementId);
    void AdResumeTimerEvent(const std::string& placementId);

protected:
    void OnSingletonAwake() override;
    void Start() override;

private:
    template <class F>
    void ForEach(F&& call) {
        for (size_t i = 0; i < AnalyticsInterfaces.size(); ++i)
            if (AnalyticsInterface* backEnd = AnalyticsInterfaces[i].get()) call(*backEnd);
    }
};

}  // namespace VexorLab
