#pragma once
// The three analytics SDKs of the game, as local recorders: nothing leaves the machine.
// Each keeps its state per world and writes every event it is sent to the world's event
// recorder (platform/ServiceBackends.h) under its own SDK name.
//
//   attribution  in-app events by name with text values; conversion data of a local
//                install is always organic, delivered to the listener at start.
//   progression  progression events (start or complete, two names, an optional score)
//                and named timers.
//   social       app activations.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/EventLog.h"

namespace eng {

class IConversionDataListener {
public:
    virtual ~IConversionDataListener() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class AttributionSdk {
public:
    static constexpr const char* kSdk = "attribution";
    static AttributionSdk& Get();  // the current world's

    void SetDebugLog(bool debug) { debug_ = debug; }
    bool isDebug() const { return debug_; }
    void Init(const std::string& devKey, const std::string& appId, IConversionDataListener* listener);
    void Start();
    // values absent: an event without values.
    void SendEvent(const std::string& name, const std::optional<EventValues>& values);
    // A line of the SDK's own log.
    void WriteLog(const std::string& message, const std::string& error);
    // A JSON object of a callback as key-value texts; anything else gives an empty map.
    static std::map<std::string, std::string> ParseCallbackData(const std::string& text);

    bool started() const { return started_; }
    bool hasListener() const { return listener_ != nullptr; }
    const std::vector<std::string>& logLines() const { return logLines_; }

private:
    bool debug_ = false;
    bool started_ = false;
    std::string devKey_, appId_;
    IConversionDataListener* listener_ = nullptr;
    std::vector<std::string> logLines_;
};

enum class ProgressionStatus { Start, Complete };
enum class TrackingAuthorization { NotDetermined, Restricted, Denied, Authorized };

class ProgressionSdk {
public:
    static constexpr const char* kSdk = "progression";
    static ProgressionSdk& Get();

    void Initialize();
    bool initialized() const { return initialized_; }
    // Asks the player once; a desktop has no such prompt, so the answer is at once.
    void RequestTrackingAuthorization(const std::function<void(TrackingAuthorization)>& listener);
    void SendProgression(ProgressionStatus status, const std::string& progression01, const std::string& progression02,
                         std::optional<int> score = std::nullopt);
    void StartTimer(const std::string& name);
    void PauseTimer(const std::string& name);
    void ResumeTimer(const std::string& name);
    // Milliseconds a timer has run (paused spans excluded), none for an unknown timer.
    std::optional<long long> TimerElapsed(const std::string& name) const;

private:
    struct Timer {
        long long runMs = 0;
        long long sinceMs = 0;
        bool running = false;
    };
    bool Ready(const std::string& what) const;
    bool initialized_ = false;
    std::map<std::string, Timer> timers_;
};

class SocialSdk {
public:
    static constexpr const char* kSdk = "social";
    static SocialSdk& Get();

    void Init(const std::function<void()>& onInitComplete);
    bool IsInitialized() const { return initialized_; }
    void ActivateApp();

private:
    bool initialized_ = false;
};

}  // namespace eng
