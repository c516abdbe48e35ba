/*
 * Keeps suspended coroutines and delayed calls in two lists that Update walks once a frame. A wait
 * writes its clock and due time into the promise, and Update resumes the handle once that clock
 * gets there. Stopping only empties an entry, so indices hold during a walk; Update sweeps the
 * empty ones out later. The waits read the current world's clock while Update compares with the
 * clock of the world passed in, so these must be the same world.
 */
#include "platform/Routine.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/Log.h"
#include "platform/World.h"

namespace eng {

namespace {
// Size-classed free lists of routine frames (64 B .. 2 KiB); larger frames use the heap.
struct FramePool {
    static constexpr int kClasses = 6;
    std::vector<void*> free[kClasses];
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
FramePool& Pool() {
    thread_local FramePool pool;
    return pool;
}
// Finds the smallest block that fits: 100 bytes give class 1 (128 B), 2048 give class 5, and 2049
// give -1, which means the heap.
int SizeClass(std::size_t size) {
    std::size_t cap = 64;
    for (int c = 0; c < FramePool::kClasses; ++c, cap <<= 1)
        if (size <= cap) return c;
    return -1;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const int c = SizeClass(size);
    if (c < 0) return ::operator new(size);
    auto& list = Pool().free[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Allocates the full block of the class rather than the requested size, so that any later
    // frame of the same class can reuse it.
    return ::operator new(std::size_t{64} << c);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    const int c = SizeClass(size);
    if (c < 0) {
        ::operator delete(p);
        return;
    }
    // The size is the one operator new received, so it maps to the same class and the block
    // returns to a matching list.
    Pool().free[c].push_back(p);
}

// Rethrows to learn the exception's type. Swallowing it here lets the coroutine go on to its final
// suspend, where done() is true and Start or Update destroys the frame.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed");
    }
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    h.promise().realtime = false;
    h.promise().resumeAt = World::Current().time().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    h.promise().realtime = true;
    h.promise().resumeAt = World::Current().time().unscaledTime + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().realtime = true;
    // Already due, so the next visit by Update resumes it. Update visits an entry once per pass,
    // so a wait begun there lasts until the following frame.
    h.promise().resumeAt = World::Current().time().unscaledTime;
}

Routines::~Routines() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

int Routines::Start(Behaviour* owner, Routine routine) {
    // Ownership passes here: from now on the handle must be either destroyed or listed.
    Routine::Handle h = routine.release();
    if (!h) return 0;
    h.resume();
    if (h.done()) {
        h.destroy();
        return 0;
    }
    // Ids start at 1, so the 0 returned for an empty or already finished routine matches no entry.
    const int id = nextId_++;
    entries_.push_back(Entry{Ref<Behaviour>(owner), h, id});
    return id;
}

void Routines::Stop(int id) {
    for (auto& e : entries_)
        if (e.id == id && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
}

void Routines::StopAll(const Behaviour* owner) {
    // Routines whose owner no longer exists are dropped along the way.
    for (auto& e : entries_)
        if (e.handle && (e.owner.get() == owner || !e.owner)) {
            e.handle.destroy();
            e.handle = nullptr;
        }
}

void Routines::Invoke(Behaviour* owner, std::function<void()> call, float delay) {
    delayed_.push_back(Delayed{Ref<Behaviour>(owner), std::move(call), World::Current().time().time + delay});
}

void Routines::CancelInvoke(const Behaviour* owner) {
    for (auto& d : delayed_)
        if (d.owner.get() == owner) d.call = nullptr;
}

void Routines::Update(World& world) {
    const double scaled = world.time().time;
    const double real = world.time().unscaledTime;
    // Emptied entries are swept out only in a frame that met one: most frames resume nothing.
    bool sweep = false;
    // The count is fixed first, so routines started during this pass wait for the next one.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.handle) {
            sweep = true;
            continue;
        }
        Behaviour* owner = e.owner.get();
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            e.handle.destroy();
            e.handle = nullptr;
            sweep = true;
            continue;
        }
        const auto& p = e.handle.promise();
        // A wait of 0.5 s begun at 2.0 is due at 2.5: a frame at 2.49 skips it and one at 2.51
        // resumes it. The next wait then counts from 2.51.
        if ((p.realtime ? real : scaled) < p.resumeAt) continue;
        Routine::Handle h = e.handle;
        h.resume();  // may start routines: entries_ can grow, so do not keep e across this call
        if (h.done()) {
            h.destroy();
            // Looks the entry up again by handle, since the resumed routine may have made entries_
            // reallocate.
            for (auto& x : entries_)
                if (x.handle == h) x.handle = nullptr;
            sweep = true;
        }
    }
    if (sweep)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                       entries_.end());

    sweep = false;
    const size_t m = delayed_.size();
    for (size_t i = 0; i < m; ++i) {
        if (!delayed_[i].call) {
            sweep = true;
            continue;
        }
        if (delayed_[i].due > scaled) continue;
        // The call is taken out and its slot emptied before it runs: it may schedule more calls,
        // which can move the storage of delayed_, or cancel its owner's calls.
        auto call = std::move(delayed_[i].call);
        delayed_[i].call = nullptr;
        sweep = true;
        if (delayed_[i].owner) call();
    }
    if (sweep)
        delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.call; }),
                       delayed_.end());
}

size_t Routines::runningCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.handle; }));
}

int Behaviour::StartCoroutine(Routine routine) { return world().routines().Start(this, std::move(routine)); }
void Behaviour::StopCoroutine(int id) { world().routines().Stop(id); }
void Behaviour::StopAllCoroutines() { world().routines().StopAll(this); }
void Behaviour::Invoke(std::function<void()> call, float delaySeconds) {
    world().routines().Invoke(this, std::move(call), delaySeconds);
}
void Behaviour::CancelInvoke() { world().routines().CancelInvoke(this); }

}  // namespace eng
