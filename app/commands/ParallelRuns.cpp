/*
 * Spreads indexed jobs over threads that share one atomic counter, while the calling thread
 * reports progress. Workers update the finished count, the running count and the first error under
 * one mutex and signal a condition variable. The caller wakes on it, reports, then joins the
 * threads and rethrows the stored error.
 */
#include "app/commands/ParallelRuns.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int CoreCount() {
    // The cores this process may run on (taskset, container limits), not all the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // Reached when the affinity call fails or counts no core; hardware_concurrency may itself
    // return 0 for unknown, hence the floor of one.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void RunParallel(size_t count, int workers, const std::function<void(size_t)>& work,
                 const std::function<void(size_t)>& progress) {
    if (workers <= 0) workers = CoreCount();
    // Extra threads would find no job: 8 workers for 3 jobs become 3, and zero jobs still leave
    // one worker.
    if (static_cast<size_t>(workers) > count) workers = static_cast<int>(count == 0 ? 1 : count);

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable changed;
    size_t done = 0;
    int running = workers;
    std::exception_ptr error;

    const auto worker = [&] {
        for (;;) {
            if (failed.load()) break;
            // Taking an index is one atomic step, so two workers cannot get the same job.
            const size_t i = next.fetch_add(1);
            if (i >= count) break;
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!error) error = std::current_exception();
                failed = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            changed.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        changed.notify_one();
    };

    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers));
    for (int w = 0; w < workers; ++w) threads.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        size_t shown = static_cast<size_t>(-1);
        while (running > 0) {
            // The timeout bounds the delay when a signal arrives while the lock is released for
            // progress.
            changed.wait_for(lock, std::chrono::milliseconds(100));
            if (progress && done != shown) {
                shown = done;
                const size_t now = done;
                // Unlocked so that a slow callback does not hold up workers recording finished
                // jobs.
                lock.unlock();
                progress(now);
                lock.lock();
            }
        }
    }
    for (auto& t : threads) t.join();
    if (error) std::rethrow_exception(error);
    if (progress) progress(count);
}
