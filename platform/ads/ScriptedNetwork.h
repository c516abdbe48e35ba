#pragma once
// A network that answers as it is told, for tests and bots. Each load of a full-screen
// kind takes the next scripted fill of that kind, or draws one from seeded rates when none
// is queued, or fills. A fill decides the advert's whole life: how it loads and how its
// show ends. Times are real seconds.
#include <deque>

#include "platform/Random.h"
#include "platform/ads/MediationSdk.h"

namespace eng::ads {

enum class ScriptedFill {
    Fill,               // loads, shows, earns the reward, closes
    NoFill,             // the load fails with NoFill
    LoadFailure,        // the load fails with a network error
    ShowFailure,        // loads, then fails to display
    SlowLoad,           // loads only after SlowLoadSeconds
    CloseBeforeReward,  // loads, shows, and is closed before the reward
};
const char* ScriptedFillName(ScriptedFill fill);
std::optional<ScriptedFill> ParseScriptedFill(std::string_view name);

// Shares of the loads that end each way; what is left fills.
struct ScriptedRates {
    float noFill = 0.f;
    float loadFailure = 0.f;
    float showFailure = 0.f;
    float slowLoad = 0.f;
    float closeBeforeReward = 0.f;
};

class ScriptedNetwork : public MediationSdk {
public:
    float LoadSeconds = 0.1f;
    float SlowLoadSeconds = 30.f;
    float WatchSeconds = 0.5f;

    const char* NetworkName() const override { return "Scripted"; }
    // The fill of the next load of that kind.
    void Push(AdKind kind, ScriptedFill fill) { queue_[static_cast<size_t>(kind)].push_back(fill); }
    void SetRates(const ScriptedRates& rates, uint64_t seed);

    void Load(AdKind kind, const std::string& adUnitId) override;
    bool IsReady(AdKind kind, const std::string& adUnitId) const override;
    void Show(AdKind kind, const std::string& adUnitId) override;
    void CreateBanner(AdKind kind, const std::string& adUnitId, ScreenPosition position) override;
    void ShowBanner(AdKind kind) override { bannerShown_[static_cast<size_t>(kind)] = true; }
    void HideBanner(AdKind kind) override { bannerShown_[static_cast<size_t>(kind)] = false; }

    int LoadCount(AdKind kind) const { return loads_[static_cast<size_t>(kind)]; }
    int ShowCount(AdKind kind) const { return shows_[static_cast<size_t>(kind)]; }
    bool IsShowing(AdKind kind) const { return slots_[static_cast<size_t>(kind)].state == State::Showing; }
    bool BannerShown(AdKind kind) const { return bannerShown_[static_cast<size_t>(kind)]; }

private:
    enum class State { Idle, Loading, Ready, Showing };
    struct Slot {
        State state = State::Idle;
        ScriptedFill fill = ScriptedFill::Fill;
        std::string adUnitId;
        unsigned generation = 0;
    };
    ScriptedFill NextFill(AdKind kind);
    AdInfo Info(AdKind kind) const;
    void Finish(AdKind kind, unsigned generation, bool rewarded);

    std::array<std::deque<ScriptedFill>, kAdKindCount> queue_;
    std::array<Slot, kAdKindCount> slots_;
    std::array<int, kAdKindCount> loads_{};
    std::array<int, kAdKindCount> shows_{};
    std::array<bool, kAdKindCount> bannerShown_{};
    std::optional<ScriptedRates> rates_;
    Random random_;
};

}  // namespace eng::ads
