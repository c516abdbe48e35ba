/*
 * Turns SDK calls into entries for the event recorder, each under the SDK's own name. The three
 * SDKs are per-world singletons reached through Get, and each has a start or initialise step that
 * must come before its events. Events sent too early are dropped: attribution and progression log
 * this, social does so silently. Progression also keeps named stopwatches, whose times go out with
 * the pause events.
 */
#include "platform/analytics/AnalyticsSdks.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/ServiceBackends.h"
#include "platform/World.h"
#include "platform/analytics/EventRecorder.h"

namespace eng {

namespace {
// Without a recorder the event is skipped, so callers need no check of their own.
void Record(const char* sdk, const std::string& name, const EventValues& values = {}) {
    if (EventRecorder* recorder = Services().recorder.get()) recorder->Record(sdk, name, values);
}
}  // namespace

// ---- attribution -----------------------------------------------------------------------

AttributionSdk& AttributionSdk::Get() { return World::Current().Statics<AttributionSdk>(); }

// Call this before Start, which records the app id and notifies the listener once; a listener set
// later gets no conversion data. Only the pointer is kept, so the listener must still exist when
// Start runs.
void AttributionSdk::Init(const std::string& devKey, const std::string& appId, IConversionDataListener* listener) {
    devKey_ = devKey;
    appId_ = appId;
    listener_ = listener;
    if (debug_) WriteLog("initialised for app '" + appId + "'", listener ? "conversion listener set" : "");
}

void AttributionSdk::Start() {
    if (started_) return;
    started_ = true;
    Record(kSdk, "start", {{"app_id", appId_}});
    // A local install comes from no campaign: its conversion data is organic.
    if (listener_) listener_->onConversionDataSuccess(R"({"af_status":"Organic","is_first_launch":"false"})");
}

void AttributionSdk::SendEvent(const std::string& name, const std::optional<EventValues>& values) {
    if (!started_) {
        WriteLog("event " + name + " sent before start", "dropped");
        return;
    }
    Record(kSdk, name, values ? *values : EventValues{});
}

void AttributionSdk::WriteLog(const std::string& message, const std::string& error) {
    logLines_.push_back(error.empty() ? message : message + ": " + error);
    // Keeps the newest 64 lines; the 65th pushes out the oldest.
    if (logLines_.size() > 64) logLines_.erase(logLines_.begin());
    Log::Info("attribution: " + logLines_.back());
}

std::map<std::string, std::string> AttributionSdk::ParseCallbackData(const std::string& text) {
    std::map<std::string, std::string> out;
    // Parsing with exceptions off gives a discarded value for bad text, which is not an object and
    // so takes the empty-map path.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return out;
    // Strings are stored without their quotes and other values as JSON text:
    // {"a":"x","b":3,"c":true} gives x, 3 and true.
    for (const auto& [key, value] : j.items()) out[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return out;
}

// ---- progression -----------------------------------------------------------------------

ProgressionSdk& ProgressionSdk::Get() { return World::Current().Statics<ProgressionSdk>(); }

void ProgressionSdk::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    Record(kSdk, "initialize");
}

void ProgressionSdk::RequestTrackingAuthorization(const std::function<void(TrackingAuthorization)>& listener) {
    // The listener runs inside this call, before it returns.
    if (listener) listener(TrackingAuthorization::Authorized);
}

bool ProgressionSdk::Ready(const std::string& what) const {
    if (!initialized_) Log::Warning("progression: " + what + " before the SDK was initialised was dropped");
    return initialized_;
}

void ProgressionSdk::SendProgression(ProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02, std::optional<int> score) {
    if (!Ready("a progression event")) return;
    EventValues values{{"status", status == ProgressionStatus::Start ? "Start" : "Complete"},
                       {"progression01", progression01},
                       {"progression02", progression02}};
    if (score) values.emplace_back("score", std::to_string(*score));
    Record(kSdk, "progression", values);
}

void ProgressionSdk::StartTimer(const std::string& name) {
    if (!Ready("a timer")) return;
    // Starting a name again replaces its timer, so the time it had gathered is lost.
    timers_[name] = Timer{0, Services().NowMs(), true};
    Record(kSdk, "timer_start", {{"timer", name}});
}

void ProgressionSdk::PauseTimer(const std::string& name) {
    if (!Ready("a timer")) return;
    // A timer that was never started is still reported: the pause hand-over is what counts.
    auto it = timers_.find(name);
    if (it == timers_.end()) return Record(kSdk, "timer_pause", {{"timer", name}});
    // A second pause is ignored; otherwise the span since sinceMs would be added twice.
    if (!it->second.running) return;
    // runMs gathers the finished spans. Started at 1000 and paused at 4000, it holds 3000; resumed
    // at 6000 and read at 7000, the timer reports 3000 + 1000 = 4000.
    it->second.runMs += Services().NowMs() - it->second.sinceMs;
    it->second.running = false;
    Record(kSdk, "timer_pause", {{"timer", name}, {"elapsed_ms", std::to_string(it->second.runMs)}});
}

void ProgressionSdk::ResumeTimer(const std::string& name) {
    if (!Ready("a timer")) return;
    auto it = timers_.find(name);
    if (it == timers_.end()) return Record(kSdk, "timer_resume", {{"timer", name}});
    // Resuming a running timer must not move sinceMs, or the span still being measured would be
    // lost.
    if (it->second.running) return;
    it->second.sinceMs = Services().NowMs();
    it->second.running = true;
    Record(kSdk, "timer_resume", {{"timer", name}});
}

std::optional<long long> ProgressionSdk::TimerElapsed(const std::string& name) const {
    auto it = timers_.find(name);
    if (it == timers_.end()) return std::nullopt;
    // The open span is added without being stored, so reading a timer does not change it.
    return it->second.runMs + (it->second.running ? Services().NowMs() - it->second.sinceMs : 0);
}

// ---- social ----------------------------------------------------------------------------

SocialSdk& SocialSdk::Get() { return World::Current().Statics<SocialSdk>(); }

void SocialSdk::Init(const std::function<void()>& onInitComplete) {
    if (!initialized_) {
        initialized_ = true;
        Record(kSdk, "initialize");
    }
    // Runs on every call, even when the SDK was already initialised; only the recorded event is
    // limited to the first.
    if (onInitComplete) onInitComplete();
}

void SocialSdk::ActivateApp() {
    if (initialized_) Record(kSdk, "activate_app");
}

}  // namespace eng
