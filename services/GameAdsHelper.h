#pragma once
// The game's one door to adverts. A screen hands it a table from outcome to callback; the
// helper pauses the game (time scale 0), shows the busy spinner and asks the ad manager for
// the advert. The outcome resumes the game, hides the spinner and runs the table's entry.
#include <map>
#include <optional>

#include "library/Method.h"
#include "library/MonoSingletonDontDestory.h"
#include "services/AdShowResult.h"
#include "services/GameSetting.h"

using AdCallbackTable = std::map<VexorLab::AdShowResult, Method::FunctionVoid>;

class GameAdsHelper : public MonoSingletonDontDestory<GameAdsHelper> {
public:
    const VexorLab::GameSetting* settings = nullptr;
    std::optional<AdCallbackTable> CallbackDict;

    // Starts the advert layer and listens to its outcomes; once, before the lobby.
    void Init();
    void OnRewardedAd(std::optional<AdCallbackTable> callbackDict = std::nullopt);
    void OnInterstitialAd(std::optional<AdCallbackTable> callbackDict = std::nullopt);
    void OnAds(const char* adName, VexorLab::ADTYPE adType);

    // Adverts can be asked for: the layer started with a usable settings asset.
    bool IsAdsAvailable() const;
    // A request is waiting for its outcome.
    bool IsRequestOpen() const;
    // The table of the request that pays the same for every outcome, as the screens use it.
    static AdCallbackTable SameForEveryOutcome(Method::FunctionVoid callback);

    // Requests made and outcomes handed back since creation, for tools and tests.
    int RequestCount() const { return requests_; }
    int OutcomeCount() const { return outcomes_; }

private:
    void OnAdResult(VexorLab::AdShowResult result);

    int requests_ = 0;
    int outcomes_ = 0;
};
