#pragma once
// Resumable routines (C++20 coroutines) and delayed calls, owned by a behaviour.
//
//   eng::Routine Recycle(Fx* fx) { co_await wait; fx->Stop(); }
//   behaviour->StartCoroutine(Recycle(fx));
//
// A routine runs synchronously up to its first wait when started, then resumes in step 7
// of the world frame once its wait is over. Waits: WaitForSeconds (scaled time, so a time
// scale of 0 holds it), WaitForSecondsRealtime (unscaled), NextFrame. A wait object can
// be kept and awaited by many routines. Routines stop when their owner is destroyed or
// its object is deactivated; delayed calls (Invoke) stop only when their owner is destroyed.
// Routine frames come from a per-thread pool, so starting routines in steady play does
// not reach the heap.
#include "platform/Coroutine.h"
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Object.h"

namespace eng {

class Behaviour;
class World;

class Routine {
public:
    struct promise_type {
        double resumeAt = 0;
        bool realtime = false;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

class Routines {
public:
    ~Routines();
    int Start(Behaviour* owner, Routine routine);
    void Stop(int id);
    void StopAll(const Behaviour* owner);
    void Invoke(Behaviour* owner, std::function<void()> call, float delay);
    void CancelInvoke(const Behaviour* owner);
    void Update(World& world);
    // Room for n more routines running at once.
    void Reserve(size_t n) { entries_.reserve(entries_.size() + n); }
    size_t runningCount() const;

private:
    struct Entry {
        Ref<Behaviour> owner;
        Routine::Handle handle;
        int id;
    };
    struct Delayed {
        Ref<Behaviour> owner;
        std::function<void()> call;
        double due;
    };
    std::vector<Entry> entries_;
    std::vector<Delayed> delayed_;
    int nextId_ = 1;
};

}  // namespace eng
