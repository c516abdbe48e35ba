#pragma once
// Starts the social SDK and reports app activations: once it is initialised, and each time
// the application comes back from a pause.
#include "platform/Component.h"

namespace VexorLab {

class SocialAnalyticsController : public eng::Behaviour {
protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;

private:
    void InitCallback();
};

}  // namespace VexorLab
