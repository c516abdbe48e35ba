#pragma once
// The game's own adverts: a full-screen panel on the UI canvas promoting one of the game's
// characters or stage modes. A rewarded advert counts down on real time and earns its
// reward when the count runs out; its close control cancels it without the reward. An
// interstitial counts down too and closes by itself. Banners are strips at the screen's
// edge. Loads always fill, after a short wait.
#include "platform/Presentation.h"
#include "platform/ads/MediationSdk.h"

namespace eng::ads {

class HouseNetwork : public MediationSdk {
public:
    float LoadSeconds = 0.25f;
    float RewardedSeconds = 5.f;
    float InterstitialSeconds = 3.f;

    const char* NetworkName() const override { return "House"; }
    void Load(AdKind kind, const std::string& adUnitId) override;
    bool IsReady(AdKind kind, const std::string& adUnitId) const override;
    void Show(AdKind kind, const std::string& adUnitId) override;
    void CreateBanner(AdKind kind, const std::string& adUnitId, ScreenPosition position) override;
    void SetBannerBackgroundColor(AdKind kind, Color color) override;
    void ShowBanner(AdKind kind) override;
    void HideBanner(AdKind kind) override;

    // The advert on screen, for the screens' tools: its panel, countdown and close control.
    GameObject* OpenPanel() const { return panel_.get(); }
    Text* CountdownText() const { return countdown_.get(); }
    Button* CloseButton() const { return close_.get(); }
    float RemainingSeconds() const { return remaining_; }

protected:
    void Update() override;

private:
    enum class State { Idle, Loading, Ready, Showing };
    struct Slot {
        State state = State::Idle;
        std::string adUnitId;
        unsigned generation = 0;
    };
    HousePromo NextPromo();
    Transform* Canvas();
    void BuildPanel(AdKind kind, const HousePromo& promo);
    void ShowCount();
    void End(bool rewarded);

    std::array<Slot, kAdKindCount> slots_;
    std::array<Ref<GameObject>, kAdKindCount> banners_;
    Ref<GameObject> ownCanvas_;
    Ref<GameObject> panel_;
    Ref<Text> countdown_;
    Ref<Button> close_;
    AdKind showing_ = AdKind::Rewarded;
    AdInfo showingInfo_;
    float remaining_ = 0.f;
    int shownSeconds_ = -1;
    size_t nextPromo_ = 0;
};

}  // namespace eng::ads
