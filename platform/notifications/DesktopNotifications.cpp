/*
 * Holds notification requests until they are due and passes them to a sink on a worker thread.
 * Callers change the queue under a mutex and wake the worker, which picks the earliest request and
 * calls the sink with the mutex released. A request the sink does not take is written to the log.
 * The thread and the object share ownership of the state, so a worker stuck in the sink can
 * outlive the object.
 */
#include "platform/notifications/DesktopNotifications.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Log.h"

namespace eng {

namespace {
using SteadyClock = std::chrono::steady_clock;
// At shutdown the worker gets this long to finish a call in flight; a worker stuck on a
// hung daemon is left to finish on its own (it owns what it touches).
constexpr auto kShutdownGrace = std::chrono::milliseconds(300);
}  // namespace

struct DesktopNotifications::State {
    struct Pending {
        SteadyClock::time_point due;
        NotificationRequest request;
    };
    Sink sink;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<Pending> pending;
    size_t shown = 0;
    bool stopping = false;
    bool exited = false;
    std::condition_variable exitedWake;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (pending.empty()) {
                // A wake-up may be spurious or mean a stop, so the loop checks everything again.
                wake.wait(lock);
                continue;
            }
            size_t next = 0;
            // The strict comparison lets the request sent first win when due times are equal.
            for (size_t i = 1; i < pending.size(); ++i)
                if (pending[i].due < pending[next].due) next = i;
            if (SteadyClock::now() < pending[next].due) {
                // A new request may be due sooner: a wait of ten seconds is cut short by one sent
                // with a delay of one second.
                wake.wait_until(lock, pending[next].due);
                continue;
            }
            Pending due = std::move(pending[next]);
            // Taken out before unlocking, so a cancel can no longer stop this request.
            pending.erase(pending.begin() + static_cast<long>(next));
            // The sink may block, and Send must not wait for it.
            lock.unlock();
            const bool ok = sink && sink(due.request);
            if (!ok)
                Log::Info("notification (no desktop notification service): " +
                          LocalNotifications::Describe(due.request));
            lock.lock();
            // Requests that only reached the log count as well.
            ++shown;
        }
        exited = true;
        exitedWake.notify_all();
    }
};

DesktopNotifications::DesktopNotifications(Sink sink) : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
    worker_ = std::thread([state = state_] { state->Run(); });
}

DesktopNotifications::~DesktopNotifications() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        // Requests still waiting at shutdown are dropped, not shown early.
        state_->pending.clear();
    }
    state_->wake.notify_all();
    bool exited = false;
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        // The predicate also covers a worker that finished before this wait began.
        exited = state_->exitedWake.wait_for(lock, kShutdownGrace, [&] { return state_->exited; });
    }
    if (exited) {
        worker_.join();
    } else {
        // Destroying a std::thread that is neither joined nor detached would terminate the
        // program.
        worker_.detach();
    }
}

void DesktopNotifications::Initialize(bool cancelPendingNotifications) {
    if (!cancelPendingNotifications) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->pending.clear();
    }
    // Wakes the worker from waiting for a request that is gone.
    state_->wake.notify_all();
}

void DesktopNotifications::Send(const NotificationRequest& request) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The due time uses the steady clock, so changes to the system time do not move it.
        state_->pending.push_back({SteadyClock::now() + request.delay, request});
    }
    state_->wake.notify_all();
}

size_t DesktopNotifications::pendingCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->pending.size();
}

size_t DesktopNotifications::shownCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->shown;
}

}  // namespace eng
