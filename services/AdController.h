#pragma once
// Base of per-network controllers: takes its network's key and placements from the
// settings asset (the network's media name is the controller's type name without
// "Controller") and reports outcomes with one log line each.
#include <functional>
#include <string>
#include <vector>

#include "platform/World.h"
#include "services/AdShowResult.h"
#include "services/GameSetting.h"

namespace VexorLab {

class AdController : public eng::Behaviour {
public:
    std::function<void(AdShowResult)> OnShowResult;
    int order = 0;
    const std::string& AdId() const { return adId_; }
    std::string appId;
    const std::vector<AdUnit>& placementIds() const { return placementIds_; }

    void Initialization(const GameSetting* settings, std::function<void(AdShowResult)> handle);
    void ShowAdResult(AdShowResult result);
    // "{type} - ShowAdResult ..." as logged for an outcome.
    std::string ShowAdResultLine(AdShowResult result) const;
    std::string MediaName() const;
    // Namespace-qualified with dots.
    std::string FullTypeName() const;

    virtual void InitAds(const GameSetting* settings) = 0;
    virtual bool ShowAd(const std::string& adId) = 0;
    virtual void LoadAd(const std::string& adId) = 0;
    virtual bool IsReady(const std::string& adId) { (void)adId; return false; }
    virtual void SetSoundEnabled(bool enabled) { (void)enabled; }

protected:
    std::string adId_;
    std::vector<AdUnit> placementIds_;
};

// Placeholder of a video-ad network: nothing to load, nothing ever shows.
class VideoAdsController : public AdController {
public:
    void InitAds(const GameSetting* settings) override { (void)settings; }
    bool ShowAd(const std::string& adId) override { (void)adId; return false; }
    void LoadAd(const std::string& adId) override { (void)adId; }
    bool IsReady(const std::string& adId) override { (void)adId; return false; }
};

}  // namespace VexorLab
