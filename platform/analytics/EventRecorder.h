#pragma once
// What the three local analytics SDKs write through: an event log and the wall clock the
// application hands in (game code never reads the clock itself). Without a log, or with
// recording turned off, events go nowhere and nothing is written.
#include <functional>
#include <memory>
#include <string>

#include "platform/analytics/EventLog.h"

namespace eng {

class EventRecorder {
public:
    using Clock = std::function<long long()>;  // milliseconds since the epoch

    EventRecorder(std::shared_ptr<EventLog> log, Clock clock) : log_(std::move(log)), clock_(std::move(clock)) {}

    void Record(const std::string& sdk, const std::string& name, const EventValues& values = {}) {
        if (log_) log_->Append(sdk, name, values, clock_ ? clock_() : 0);
    }
    EventLog* log() const { return log_.get(); }

private:
    std::shared_ptr<EventLog> log_;
    Clock clock_;
};

}  // namespace eng
