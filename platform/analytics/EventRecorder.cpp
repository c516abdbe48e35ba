#include "platform/analytics/EventRecorder.h"

#include "platform/Log.h"

namespace eng {

EventRecorder::EventRecorder(std::shared_ptr<EventLog> log, Clock clock)
    : log_(std::move(log)), clock_(std::move(clock)) {
#ifndef __EMSCRIPTEN__
    if (log_) worker_ = std::thread([this] { Run(); });
#endif
}

EventRecorder::~EventRecorder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void EventRecorder::Record(const std::string& sdk, const std::string& name, const EventValues& values) {
    if (!log_) return;
    const long long now = clock_ ? clock_() : 0;
#ifdef __EMSCRIPTEN__
    // A browser page has no threads here; the log's file lives in memory until the page
    // syncs it to the browser's storage, so writing it now costs a frame little.
    log_->Append(sdk, name, values, now);
    return;
#endif
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.size() >= kMaxWaiting) {
            if (dropped_++ == 0) Log::Warning("analytics: the event log falls behind; events are dropped");
            return;
        }
        waiting_.push_back({sdk, name, values, now});
    }
    wake_.notify_one();
}

void EventRecorder::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !log_ || (waiting_.empty() && !writing_); });
}

long long EventRecorder::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

void EventRecorder::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) break;  // stopping, and nothing left to write
        Pending e = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        lock.unlock();
        log_->Append(e.sdk, e.name, e.values, e.timeMs);
        lock.lock();
        writing_ = false;
        if (waiting_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace eng
