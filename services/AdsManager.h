#pragma once
// The library's ad manager: takes the mediation entry of the settings asset, sets up the
// mediation controller on its own object, shows adverts on request and passes the final
// outcome of each request to its one listener.
//
// Each show request ends with exactly one outcome to the listener: Success, Failed or
// Skipped. An advert that is not ready when asked ends the request as Failed, as does an
// advert layer without a controller or a request that hears nothing for RequestTimeout
// seconds of real time. Outcomes arriving with no request open (a medium rectangle's
// click, the second report of an interstitial) go no further.
#include <functional>
#include <string>

#include "library/VexorLab/MonoSingleton.h"
#include "services/AdShowResult.h"
#include "services/GameSetting.h"

namespace VexorLab {

class MediationController;

class AdsManager : public MonoSingleton<AdsManager> {
public:
    // The entry of the settings asset that carries the mediation network.
    static constexpr const char* kMediationMediaName = "VexorLab.Mediation";

    eng::Ref<eng::GameObject> IndicatorPanel;
    std::string PlacementId;
    std::function<void(AdShowResult)> OnAdShowResult;
    eng::Ref<MediationController> mediationController;
    float RequestTimeout = 120.f;

    void Initialization(const GameSetting* settingsData, std::function<void(AdShowResult)> showResult);
    bool ShowAd(ADTYPE adType);
    void SetIndicator(bool isState);
    void AdResult(AdShowResult result);

    // A controller is set up, so adverts can be asked for.
    bool IsAvailable() const;
    bool IsRequestOpen() const { return requestOpen_; }

protected:
    void OnSingletonAwake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void EndRequest(AdShowResult result);

    bool available_ = false;
    bool requestOpen_ = false;
    bool inShowCall_ = false;
    bool notReadyInShowCall_ = false;
    float requestAge_ = 0.f;
};

}  // namespace VexorLab
