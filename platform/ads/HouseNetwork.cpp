/*
 * Plays built-in adverts made of ordinary UI objects and reports each stage through the per-kind
 * event callbacks. A full-screen kind goes from Idle through Loading and Ready to Showing and back
 * to Idle, so each showing needs a fresh Load. Show picks a promo and builds the panel, Update
 * runs its countdown, and End takes it down and sends the closing events. Banner objects stay
 * outside these slots: they are built hidden and then switched on and off. Both draw promos from
 * one shared rotation.
 */
#include "platform/ads/HouseNetwork.h"

#include <cmath>

#include "platform/World.h"

namespace eng::ads {

namespace {
// Layout size in canvas units; positions below are offsets from its centre, so y runs from -960 to
// 960.
constexpr glm::vec2 kScreen{1080.f, 1920.f};
constexpr Color kShade{0.f, 0.f, 0.f, 0.85f};
constexpr Color kBannerColor{0.1f, 0.1f, 0.16f, 1.f};

GameObject* Node(World& world, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
    return CreateUiNode(world, name, parent, pos, size);
}
Image* Picture(World& world, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
               const std::string& spritePath, Color color = Color::White()) {
    auto* img = Node(world, name, parent, pos, size)->AddComponent<Image>();
    // An empty path leaves the sprite null instead of asking the resources for it; the shade and
    // the fallback promo rely on this.
    img->sprite = spritePath.empty() ? nullptr : world.resources().LoadSprite(spritePath);
    img->color = color;
    return img;
}
// Ink on the frame's pale face; a label keeps inside the width given, so long words shrink
// rather than run over the frame's border.
constexpr Color kInk{0.17f, 0.13f, 0.25f, 1.f};
// Leaves 80 units on either side of the 900-wide frame.
constexpr float kFrameTextWidth = 740.f;
Text* Label(World& world, const std::string& name, Transform* parent, glm::vec2 pos, const std::string& text,
            int fontSize, float width = 900.f, float lines = 1.f, Color color = Color::White()) {
    // The box is one and a half font sizes high per line: the caption at size 48 with two lines
    // gets 144.
    auto* txt = Node(world, name, parent, pos, {width, static_cast<float>(fontSize) * 1.5f * lines})->AddComponent<Text>();
    txt->text = text;
    txt->fontSize = fontSize;
    txt->color = color;
    return txt;
}
}  // namespace

void HouseNetwork::Load(AdKind kind, const std::string& adUnitId) {
    Slot& slot = slots_[static_cast<size_t>(kind)];
    // A running advert keeps its slot; this request is dropped without an event.
    if (slot.state == State::Showing) return;
    slot.state = State::Loading;
    slot.adUnitId = adUnitId;
    // Loading again outdates the earlier delayed call: its captured number no longer matches, so
    // one onLoaded arrives, for the latest unit id.
    const unsigned generation = ++slot.generation;
    After(LoadSeconds, [this, kind, generation] {
        Slot& s = slots_[static_cast<size_t>(kind)];
        if (s.generation != generation || s.state != State::Loading) return;
        // Set before the callback, so a handler may call Show at once.
        s.state = State::Ready;
        if (auto& loaded = Events(kind).onLoaded) loaded(s.adUnitId, {s.adUnitId, NetworkName(), "house"});
    });
}

bool HouseNetwork::IsReady(AdKind kind, const std::string& adUnitId) const {
    const Slot& slot = slots_[static_cast<size_t>(kind)];
    return slot.state == State::Ready && slot.adUnitId == adUnitId;
}

HousePromo HouseNetwork::NextPromo() {
    const std::vector<HousePromo>& promos = Setup(world()).promos;
    if (promos.empty()) return {"STAIRHOP", "Climb higher!", {}};
    // With three promos the picks run 0, 1, 2, 0.
    return promos[nextPromo_++ % promos.size()];
}

Transform* HouseNetwork::Canvas() {
    // The canvas from the setup wins; otherwise one is made on first need and reused.
    if (Transform* canvas = Setup(world()).canvas.get()) return canvas;
    if (!ownCanvas_) ownCanvas_ = Node(world(), "HouseAdCanvas", nullptr, {}, kScreen);
    return ownCanvas_->transform();
}

void HouseNetwork::Show(AdKind kind, const std::string& adUnitId) {
    Slot& slot = slots_[static_cast<size_t>(kind)];
    const bool fullScreen = kind == AdKind::Interstitial || kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
    // panel_ is shared by all kinds, so one full-screen advert runs at a time. A refusal leaves
    // the slot as it was, so a Ready advert can still be shown later.
    if (!fullScreen || slot.state != State::Ready || slot.adUnitId != adUnitId || panel_) {
        After(0.f, [this, kind, adUnitId] {
            if (auto& failed = Events(kind).onDisplayFailed)
                failed(adUnitId, {ErrorCode::NotReady, "no advert is ready"}, {adUnitId, NetworkName(), {}});
        });
        return;
    }
    slot.state = State::Showing;
    const HousePromo promo = NextPromo();
    // showing_ and remaining_ must be set before BuildPanel, which writes the first countdown text
    // from them.
    showing_ = kind;
    showingInfo_ = {adUnitId, NetworkName(), promo.title};
    remaining_ = kind == AdKind::Interstitial ? InterstitialSeconds : RewardedSeconds;
    BuildPanel(kind, promo);
    After(0.f, [this, kind, info = showingInfo_] {
        if (auto& displayed = Events(kind).onDisplayed) displayed(info.adUnitId, info);
    });
}

void HouseNetwork::BuildPanel(AdKind kind, const HousePromo& promo) {
    World& w = world();
    GameObject* panel = Node(w, "HouseAd", Canvas(), {}, kScreen);
    Transform* root = panel->transform();
    Picture(w, "Shade", root, {}, kScreen, {}, kShade);
    Picture(w, "Frame", root, {0.f, 60.f}, {900.f, 1300.f}, "Image/UI/HouseAdFrame");
    Picture(w, "Promo", root, {0.f, 170.f}, {680.f, 680.f}, promo.spritePath);
    Label(w, "Title", root, {0.f, 590.f}, promo.title, 72, kFrameTextWidth, 1.f, kInk);
    Label(w, "Caption", root, {0.f, -290.f}, promo.caption, 48, kFrameTextWidth, 2.f, kInk);
    countdown_ = Label(w, "Countdown", root, {0.f, -470.f}, {}, 52, kFrameTextWidth, 1.f, kInk);
    Image* closeImage = Picture(w, "CloseBtn", root, {400.f, 760.f}, {110.f, 110.f}, "Image/UI/HouseAdClose");
    auto* button = closeImage->gameObject()->AddComponent<Button>();
    // The handle tests empty once this component is destroyed, so a late click does nothing.
    button->onClick.push_back([self = Ref<HouseNetwork>(this)] {
        if (HouseNetwork* h = self.get()) h->End(false);
    });
    // An interstitial closes by itself; only a rewarded advert can be given up.
    closeImage->gameObject()->SetActive(kind != AdKind::Interstitial);
    close_ = button;
    panel_ = panel;
    // No countdown value equals -1, so the call below is sure to write the text.
    shownSeconds_ = -1;
    ShowCount();
}

void HouseNetwork::ShowCount() {
    Text* text = countdown_.get();
    // Rounds up, so 4.2 seconds left reads 5; the text is rewritten only when that whole number
    // changes.
    const int seconds = static_cast<int>(std::ceil(remaining_));
    if (!text || seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    const bool rewarding = showing_ != AdKind::Interstitial;
    text->text = (rewarding ? "Reward in " : "Closes in ") + std::to_string(seconds);
}

void HouseNetwork::Update() {
    MediationSdk::Update();
    if (!panel_) return;
    // Unscaled time keeps the countdown running while the game's timeScale is zero.
    remaining_ -= world().time().unscaledDeltaTime;
    if (remaining_ <= 0.f) {
        remaining_ = 0.f;
        // Running out the countdown earns the reward, except for an interstitial; the close button
        // passes false.
        End(showing_ != AdKind::Interstitial);
        return;
    }
    ShowCount();
}

void HouseNetwork::End(bool rewarded) {
    if (!panel_) return;
    world().Destroy(panel_.get());
    // Destroy waits for the end of the frame, so the handle is cleared now: a second End returns
    // early, and a handler below can already show another advert.
    panel_.reset();
    countdown_.reset();
    close_.reset();
    const AdKind kind = showing_;
    slots_[static_cast<size_t>(kind)].state = State::Idle;
    // Copied, because a handler that starts another advert overwrites showing_ and showingInfo_.
    const AdInfo info = showingInfo_;
    AdEvents& events = Events(kind);
    if (rewarded && events.onReceivedReward) events.onReceivedReward(info.adUnitId, {"reward", 1}, info);
    // Sent even when a rewarded advert was given up; onHidden comes last.
    if (events.onRevenuePaid) events.onRevenuePaid(info.adUnitId, info);
    if (events.onHidden) events.onHidden(info.adUnitId, info);
}

void HouseNetwork::CreateBanner(AdKind kind, const std::string& adUnitId, ScreenPosition position) {
    if (GameObject* old = banners_[static_cast<size_t>(kind)].get()) world().Destroy(old);
    const bool mrec = kind == AdKind::MRec;
    const glm::vec2 size = mrec ? glm::vec2{600.f, 500.f} : glm::vec2{1080.f, 160.f};
    // Puts the strip flush with the edge: 160 high gives y = 880 at the top, 500 high gives 710.
    // Every position other than TopCenter goes to the bottom.
    const float y = position == ScreenPosition::TopCenter ? (kScreen.y - size.y) * 0.5f : -(kScreen.y - size.y) * 0.5f;
    Image* strip = Picture(world(), mrec ? "HouseMRec" : "HouseBanner", Canvas(), {0.f, y}, size,
                           "Image/UI/HouseAdBanner", kBannerColor);
    const HousePromo promo = NextPromo();
    Label(world(), "Title", strip->transform(), {}, promo.title, mrec ? 56 : 44);
    // Stays hidden until ShowBanner, whether or not onLoaded has come.
    strip->gameObject()->SetActive(false);
    banners_[static_cast<size_t>(kind)] = strip->gameObject();
    After(LoadSeconds, [this, kind, adUnitId] {
        if (auto& loaded = Events(kind).onLoaded) loaded(adUnitId, {adUnitId, NetworkName(), "house banner"});
    });
}

void HouseNetwork::SetBannerBackgroundColor(AdKind kind, Color color) {
    // Needs an existing banner; a later CreateBanner starts again from kBannerColor.
    if (GameObject* banner = banners_[static_cast<size_t>(kind)].get())
        if (auto* img = banner->GetComponent<Image>()) img->color = color;
}

void HouseNetwork::ShowBanner(AdKind kind) {
    if (GameObject* banner = banners_[static_cast<size_t>(kind)].get()) banner->SetActive(true);
}

void HouseNetwork::HideBanner(AdKind kind) {
    // Keeps the object, so ShowBanner can bring back the same promo.
    if (GameObject* banner = banners_[static_cast<size_t>(kind)].get()) banner->SetActive(false);
}

}  // namespace eng::ads
