#pragma once
// A demonstration of the ad manager on its own: started with its own settings asset and a
// listener that does nothing; its buttons ask for each kind of advert. The game does not use it.
#include "platform/World.h"
#include "services/GameSetting.h"

namespace VexorLab {

class GameManager : public eng::Behaviour {
public:
    const GameSetting* settings = nullptr;

    void OnClickInterstitial();
    void OnClickRewarded();
    void OnClickBanner();

protected:
    void Start() override;
};

}  // namespace VexorLab
