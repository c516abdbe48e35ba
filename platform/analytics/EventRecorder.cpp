/*
 * Hands analytics events from the calling thread to the log through a bounded queue. Record stamps
 * and queues an event, and Run, on the worker thread, takes events out in order and appends them.
 * One mutex guards the queue, the flags and the drop count, but is released during the append so
 * that a slow write does not block Record.
 */
#include "platform/analytics/EventRecorder.h"

#include "platform/Log.h"
#include "platform/SliceQueue.h"

namespace eng {

EventRecorder::EventRecorder(std::shared_ptr<EventLog> log, Clock clock)
    : log_(std::move(log)), clock_(std::move(clock)) {
#ifndef __EMSCRIPTEN__
    if (log_) worker_ = std::thread([this] { Run(); });
#endif
}

EventRecorder::~EventRecorder() {
#ifdef __EMSCRIPTEN__
    SliceQueue::Drop(this);
    WriteWaiting();
#endif
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void EventRecorder::Record(const std::string& sdk, const std::string& name, const EventValues& values) {
    if (!log_) return;
    const long long now = clock_ ? clock_() : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The event being written has already left the queue, so 1024 can wait besides it; the
        // next is dropped, and only the first drop is logged.
        if (waiting_.size() >= kMaxWaiting) {
            if (dropped_++ == 0) Log::Warning("analytics: the event log falls behind; events are dropped");
            return;
        }
        waiting_.push_back({sdk, name, values, now});
    }
#ifdef __EMSCRIPTEN__
    // A page has no thread for the writes: each row is a slice between frames, and the
    // page writes what still waits before it syncs its files (Flush).
    SliceQueue::Add(this, [this] { WriteOne(); });
#else
    wake_.notify_one();
#endif
}

#ifdef __EMSCRIPTEN__
bool EventRecorder::WriteOne() {
    if (waiting_.empty()) return false;
    Pending e = std::move(waiting_.front());
    waiting_.pop_front();
    log_->Append(e.sdk, e.name, e.values, e.timeMs);
    return true;
}

void EventRecorder::WriteWaiting() {
    while (WriteOne()) {
    }
}
#endif

size_t EventRecorder::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

void EventRecorder::Flush() {
#ifdef __EMSCRIPTEN__
    WriteWaiting();
    return;
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough: the last event is popped before its append, and writing_
    // covers that gap.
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
        // Stopping alone does not end the loop, so the destructor's join waits until the queue is
        // drained.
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
