#pragma once
// What the three local analytics SDKs write through: an event log and the wall clock the
// application hands in (game code never reads the clock itself). Events are stamped when
// they are sent and written by a thread of the recorder's own, so a slow or busy disk never
// holds up a frame; a browser page without threads writes them one a slice between frames
// (SliceQueue) and all that wait when it syncs its files. Without a log, events go nowhere
// and nothing is written.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/analytics/EventLog.h"

namespace eng {

class EventRecorder {
public:
    using Clock = std::function<long long()>;  // milliseconds since the epoch
    // Events waiting beyond this many are dropped (and counted) rather than queued.
    static constexpr size_t kMaxWaiting = 1024;

    EventRecorder(std::shared_ptr<EventLog> log, Clock clock);
    // Writes what is still waiting, then stops.
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    void Record(const std::string& sdk, const std::string& name, const EventValues& values = {});
    // Returns once every event recorded so far has been written (or failed).
    void Flush();
    EventLog* log() const { return log_.get(); }
    long long dropped() const;
    // Events recorded and not written yet.
    size_t waiting() const;

private:
    struct Pending {
        std::string sdk, name;
        EventValues values;
        long long timeMs;
    };
    void Run();
#ifdef __EMSCRIPTEN__
    bool WriteOne();
    void WriteWaiting();
#endif

    std::shared_ptr<EventLog> log_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Pending> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    long long dropped_ = 0;
    std::thread worker_;
};

}  // namespace eng
