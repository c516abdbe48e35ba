/*
 * Plays out each full-screen advert from a fill chosen when Load is called. Every kind has one
 * slot that moves from Idle through Loading and Ready to Showing, and back to Idle on a failure or
 * at the end of the show. Load and Show change the slot at once but report through After, so
 * handlers run in a later frame step. The slot's generation number ties a delayed call to the load
 * that queued it.
 */
#include "platform/ads/ScriptedNetwork.h"

namespace eng::ads {

namespace {
// The order must match ScriptedFill, because both the name lookup and the parser use the position
// here as the enum value.
constexpr const char* kFillNames[] = {"fill", "no-fill", "load-failure", "show-failure", "slow-load",
                                      "close-before-reward"};
bool Rewarding(AdKind kind) { return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial; }
}  // namespace

const char* ScriptedFillName(ScriptedFill fill) { return kFillNames[static_cast<size_t>(fill)]; }

std::optional<ScriptedFill> ParseScriptedFill(std::string_view name) {
    for (size_t i = 0; i < std::size(kFillNames); ++i)
        if (name == kFillNames[i]) return static_cast<ScriptedFill>(i);
    return std::nullopt;
}

void ScriptedNetwork::SetRates(const ScriptedRates& rates, uint64_t seed) {
    rates_ = rates;
    random_.Seed(seed);
}

// A queued fill is used before any draw is made, so pushing fills does not advance the seeded
// random sequence. Without a queue or rates the load simply fills.
ScriptedFill ScriptedNetwork::NextFill(AdKind kind) {
    auto& queue = queue_[static_cast<size_t>(kind)];
    if (!queue.empty()) {
        const ScriptedFill fill = queue.front();
        queue.pop_front();
        return fill;
    }
    if (!rates_) return ScriptedFill::Fill;
    float draw = random_.Value();
    const std::pair<float, ScriptedFill> shares[] = {{rates_->noFill, ScriptedFill::NoFill},
                                                     {rates_->loadFailure, ScriptedFill::LoadFailure},
                                                     {rates_->showFailure, ScriptedFill::ShowFailure},
                                                     {rates_->slowLoad, ScriptedFill::SlowLoad},
                                                     {rates_->closeBeforeReward, ScriptedFill::CloseBeforeReward}};
    // The shares are laid end to end, and the draw is reduced by each share it passes. With noFill
    // 0.2 and loadFailure 0.1, a draw of 0.25 passes the first, becomes 0.05 and lands in
    // LoadFailure. A draw beyond the sum of the shares fills.
    for (const auto& [share, fill] : shares) {
        if (draw < share) return fill;
        draw -= share;
    }
    return ScriptedFill::Fill;
}

AdInfo ScriptedNetwork::Info(AdKind kind) const {
    const Slot& slot = slots_[static_cast<size_t>(kind)];
    return {slot.adUnitId, NetworkName(), ScriptedFillName(slot.fill)};
}

void ScriptedNetwork::Load(AdKind kind, const std::string& adUnitId) {
    Slot& slot = slots_[static_cast<size_t>(kind)];
    // An advert on screen keeps its slot: the request is ignored without an event, a count or the
    // use of a queued fill.
    if (slot.state == State::Showing) return;
    ++loads_[static_cast<size_t>(kind)];
    slot.state = State::Loading;
    slot.fill = NextFill(kind);
    slot.adUnitId = adUnitId;
    // A newer load replaces one still waiting. If a slow load is generation 1 and a second load
    // makes it 2, the first call finds the mismatch after its 30 seconds and reports nothing.
    const unsigned generation = ++slot.generation;
    const bool fails = slot.fill == ScriptedFill::NoFill || slot.fill == ScriptedFill::LoadFailure;
    const float wait = slot.fill == ScriptedFill::SlowLoad ? SlowLoadSeconds : LoadSeconds;
    After(wait, [this, kind, generation, fails] {
        Slot& s = slots_[static_cast<size_t>(kind)];
        if (s.generation != generation || s.state != State::Loading) return;
        AdEvents& events = Events(kind);
        if (fails) {
            s.state = State::Idle;
            const ErrorInfo error = s.fill == ScriptedFill::NoFill
                                        ? ErrorInfo{ErrorCode::NoFill, "no fill"}
                                        : ErrorInfo{ErrorCode::NetworkError, "the network did not answer"};
            if (events.onLoadFailed) events.onLoadFailed(s.adUnitId, error);
            return;
        }
        // The state changes before the handler runs, so a handler may call Show straight away.
        s.state = State::Ready;
        if (events.onLoaded) events.onLoaded(s.adUnitId, Info(kind));
    });
}

bool ScriptedNetwork::IsReady(AdKind kind, const std::string& adUnitId) const {
    const Slot& slot = slots_[static_cast<size_t>(kind)];
    return slot.state == State::Ready && slot.adUnitId == adUnitId;
}

void ScriptedNetwork::Show(AdKind kind, const std::string& adUnitId) {
    Slot& slot = slots_[static_cast<size_t>(kind)];
    if (slot.state != State::Ready || slot.adUnitId != adUnitId) {
        // The slot is left as it is, so a load in progress still completes. The event carries the
        // ad unit that was asked for, which may differ from the slot's.
        After(0.f, [this, kind, adUnitId] {
            AdEvents& events = Events(kind);
            if (events.onDisplayFailed)
                events.onDisplayFailed(adUnitId, {ErrorCode::NotReady, "no advert is ready"}, {adUnitId, NetworkName(), {}});
        });
        return;
    }
    // Counts shows of a ready advert, including those that then fail to display, but not requests
    // refused above.
    ++shows_[static_cast<size_t>(kind)];
    const unsigned generation = slot.generation;
    if (slot.fill == ScriptedFill::ShowFailure) {
        slot.state = State::Idle;
        After(0.f, [this, kind] {
            AdEvents& events = Events(kind);
            if (events.onDisplayFailed)
                events.onDisplayFailed(slots_[static_cast<size_t>(kind)].adUnitId,
                                       {ErrorCode::AdDisplayFailed, "the advert could not be shown"}, Info(kind));
        });
        return;
    }
    slot.state = State::Showing;
    // Queued before the closing call, so that onDisplayed comes first even when one long frame
    // makes both due.
    After(0.f, [this, kind] {
        AdEvents& events = Events(kind);
        if (events.onDisplayed) events.onDisplayed(slots_[static_cast<size_t>(kind)].adUnitId, Info(kind));
    });
    const bool rewarded = Rewarding(kind) && slot.fill != ScriptedFill::CloseBeforeReward;
    // An early close comes at half the watch time, 0.25 seconds with the default of 0.5.
    const float watch = slot.fill == ScriptedFill::CloseBeforeReward ? WatchSeconds * 0.5f : WatchSeconds;
    After(watch, [this, kind, generation, rewarded] { Finish(kind, generation, rewarded); });
}

void ScriptedNetwork::Finish(AdKind kind, unsigned generation, bool rewarded) {
    Slot& slot = slots_[static_cast<size_t>(kind)];
    if (slot.generation != generation || slot.state != State::Showing) return;
    slot.state = State::Idle;
    // Copied before the handlers run: the slot is Idle by now, so a handler may load again and
    // overwrite its ad unit and fill. The reward is reported before onHidden, so a listener knows
    // the outcome when the advert closes.
    const AdInfo info = Info(kind);
    AdEvents& events = Events(kind);
    if (rewarded && events.onReceivedReward) events.onReceivedReward(info.adUnitId, {"reward", 1}, info);
    if (events.onRevenuePaid) events.onRevenuePaid(info.adUnitId, info);
    if (events.onHidden) events.onHidden(info.adUnitId, info);
}

void ScriptedNetwork::CreateBanner(AdKind kind, const std::string& adUnitId, ScreenPosition position) {
    (void)position;
    // Banners use neither the slots nor the scripted fills, so they load every time. ShowBanner
    // only sets the flag and does not wait for this load.
    bannerShown_[static_cast<size_t>(kind)] = false;
    After(LoadSeconds, [this, kind, adUnitId] {
        AdEvents& events = Events(kind);
        if (events.onLoaded) events.onLoaded(adUnitId, {adUnitId, NetworkName(), "banner"});
    });
}

}  // namespace eng::ads
