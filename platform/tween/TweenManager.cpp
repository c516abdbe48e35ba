#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace eng {

namespace {

float Sanitize(float seconds) { return std::isfinite(seconds) && seconds > 0.f ? seconds : 0.f; }

}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    KillAll();
    ++busy_;
    for (uint32_t s : active_) Reclaim(s);
    for (size_t i = 0; i < pending_.size(); ++i) Reclaim(pending_[i]);
    active_.clear();
    pending_.clear();
}

// ---- starting ---------------------------------------------------------------------------

uint32_t TweenManager::Acquire(float duration) {
    if (free_.empty()) {
        chunks_.push_back(std::make_unique<Chunk>());
        const uint32_t base = static_cast<uint32_t>(chunks_.size() - 1) * kChunkSize;
        free_.reserve(free_.size() + kChunkSize);
        for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);
    }
    const uint32_t slot = free_.back();
    free_.pop_back();
    Hot& h = HotAt(slot);
    h.state = State::Active;
    h.ease = kDefaultEase;
    h.loopType = LoopType::Restart;
    h.flags = 0;
    h.loops = 1;
    h.pass = 0;
    h.duration = Sanitize(duration);
    h.delay = 0.f;
    h.time = 0.f;
    pending_.push_back(slot);
    return slot;
}

Tween TweenManager::StartValue(ValueKind kind, TweenGetter get, TweenSetter set, TweenValue end, float duration) {
    const uint32_t slot = Acquire(duration);
    Hot& h = HotAt(slot);
    h.track = Track::Value;
    h.valueKind = kind;
    ::new (static_cast<void*>(&h.payload.value)) ValueTrack{end, end, std::move(set)};
    ColdAt(slot).get = std::move(get);
    return Tween(this, slot, h.generation);
}

Tween TweenManager::StartMotion(const TransformMotion& motion, float duration) {
    if (!motion.target) return Tween();
    const uint32_t slot = Acquire(duration);
    Hot& h = HotAt(slot);
    h.track = Track::Motion;
    ::new (static_cast<void*>(&h.payload.motion)) TransformMotion(motion);
    return Tween(this, slot, h.generation);
}

void TweenManager::Reclaim(uint32_t slot) {
    Hot& h = HotAt(slot);
    if (h.state == State::Free) return;
    h.state = State::Done;
    if (h.track == Track::Value) {
        h.payload.value.~ValueTrack();
    } else {
        h.payload.motion.~TransformMotion();
    }
    Cold& c = ColdAt(slot);
    c.id = TweenId();
    c.link.reset();
    c.get.reset();
    c.complete.reset();
    c.curve = AnimationCurve();
    if (++h.generation == 0) h.generation = 1;
    h.state = State::Free;
    free_.push_back(slot);
}

// ---- stepping ---------------------------------------------------------------------------

void TweenManager::Update(float scaledDt, float unscaledDt) {
    if (busy_ > 0) return;
    BusyScope busy(busy_);
    scaledDt = Sanitize(scaledDt);
    unscaledDt = Sanitize(unscaledDt);

    for (size_t i = 0; i < pending_.size(); ++i) {
        const uint32_t slot = pending_[i];
        if (HotAt(slot).state == State::Active) {
            active_.push_back(slot);
        } else {
            Reclaim(slot);
        }
    }
    pending_.clear();

    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t slot = active_[i];
        Hot& h = HotAt(slot);
        if (h.state != State::Active) continue;
        Step(slot, h, (h.flags & kUnscaled) ? unscaledDt : scaledDt);
    }

    size_t kept = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        const uint32_t slot = active_[i];
        if (HotAt(slot).state == State::Active) {
            active_[kept++] = slot;
        } else {
            Reclaim(slot);
        }
    }
    active_.resize(kept);
}

void TweenManager::Step(uint32_t slot, Hot& h, float dt) {
    if (!LinkAlive(slot, h)) {
        MarkDone(h);
        return;
    }
    if (h.delay > 0.f) {
        h.delay -= dt;
        if (h.delay > 0.f) return;
        dt = -h.delay;
        h.delay = 0.f;
    }
    if (!(h.flags & kStarted) && !Begin(slot, h)) return;
    h.time += dt;
    if (h.time >= h.duration) {
        if (h.duration <= 0.f) {
            if (h.loops >= 0) {
                Finish(slot, h);
                return;
            }
            ++h.pass;
            h.time = 0.f;
        } else {
            const float passes = std::floor(h.time / h.duration);
            if (h.loops >= 0 && static_cast<float>(h.pass) + passes >= static_cast<float>(h.loops)) {
                Finish(slot, h);
                return;
            }
            h.time = std::clamp(h.time - passes * h.duration, 0.f, h.duration);
            const int64_t pass = static_cast<int64_t>(h.pass) + static_cast<int64_t>(std::min(passes, 1e9f));
            h.pass = static_cast<int32_t>(std::min<int64_t>(pass, INT32_MAX - 1));
        }
        // An endless tween that does not accumulate only needs to know forwards or backwards.
        if (h.loops < 0 && h.loopType != LoopType::Incremental) h.pass &= 1;
    }
    const float p = h.duration > 0.f ? std::min(h.time / h.duration, 1.f) : 1.f;
    ApplyAt(slot, h, h.pass, p, false);
}

bool TweenManager::LinkAlive(uint32_t slot, const Hot& h) const {
    if (h.track == Track::Motion && !h.payload.motion.target) return false;
    return !(h.flags & kLinked) || static_cast<bool>(ColdAt(slot).link);
}

bool TweenManager::Begin(uint32_t slot, Hot& h) {
    h.flags |= kStarted;
    if (h.track == Track::Value) {
        Cold& c = ColdAt(slot);
        if (c.get) {
            const TweenValue start = c.get();
            h.payload.value.from = start;
        }
        return h.state == State::Active;
    }
    if (!h.payload.motion.Begin()) {
        MarkDone(h);
        return false;
    }
    return true;
}

float TweenManager::Eased(uint32_t slot, const Hot& h, float p) const {
    return (h.flags & kCurve) ? ColdAt(slot).curve.Evaluate(p) : EaseValue(h.ease, p);
}

bool TweenManager::ApplyAt(uint32_t slot, Hot& h, int pass, float p, bool end) {
    if (h.loopType == LoopType::Yoyo && (pass & 1)) p = 1.f - p;
    // Standard eases end exactly on 0 and 1, so the final step uses those without rounding.
    const float e = end && !(h.flags & kCurve) ? p : Eased(slot, h, p);
    const int cycle = h.loopType == LoopType::Incremental ? pass : 0;
    if (h.track == Track::Value) {
        ValueTrack& v = h.payload.value;
        TweenValue out;
        if (h.valueKind == ValueKind::Int) {
            const double a = static_cast<double>(v.from.i);
            const double b = static_cast<double>(v.to.i);
            const double x = a + (b - a) * (static_cast<double>(cycle) + static_cast<double>(e));
            out.i = static_cast<int64_t>(std::llround(std::clamp(x, double{INT32_MIN}, double{INT32_MAX})));
        } else if (cycle == 0) {
            out.v = v.from.v * (1.f - e) + v.to.v * e;
        } else {
            out.v = v.from.v + (v.to.v - v.from.v) * (static_cast<float>(cycle) + e);
        }
        v.set(out);
        return true;
    }
    const TransformMotion& m = h.payload.motion;
    if (end ? m.ApplyEnd(cycle, e) : m.Apply(cycle, e)) return true;
    MarkDone(h);
    return false;
}

void TweenManager::Finish(uint32_t slot, Hot& h) {
    if (!LinkAlive(slot, h)) {
        MarkDone(h);
        return;
    }
    if (!(h.flags & kStarted) && !Begin(slot, h)) return;
    if (h.state != State::Active) return;
    MarkDone(h);
    const int last = h.loops >= 0 ? std::max(h.loops, 1) - 1 : h.pass;
    if (!ApplyAt(slot, h, last, 1.f, true)) return;
    Cold& c = ColdAt(slot);
    if (c.complete) c.complete();
}

// ---- queries and control ----------------------------------------------------------------

template <class F>
void TweenManager::Visit(uint32_t slot, Hot& h, F& f) {
    if (LinkAlive(slot, h)) {
        f(slot, h);
    } else {
        MarkDone(h);
    }
}

template <class F>
void TweenManager::ForEachActiveWithId(const TweenId& id, F&& f) {
    if (id.empty()) return;
    // Only the tweens present now: ones started by completion steps on the way are left alone.
    const size_t activeCount = active_.size();
    const size_t pendingCount = pending_.size();
    for (size_t i = 0; i < activeCount; ++i) {
        const uint32_t slot = active_[i];
        Hot& h = HotAt(slot);
        if (h.state == State::Active && ColdAt(slot).id == id) Visit(slot, h, f);
    }
    for (size_t i = 0; i < pendingCount; ++i) {
        const uint32_t slot = pending_[i];
        Hot& h = HotAt(slot);
        if (h.state == State::Active && ColdAt(slot).id == id) Visit(slot, h, f);
    }
}

bool TweenManager::IsTweening(const TweenId& id) const {
    if (id.empty()) return false;
    for (const auto* list : {&active_, &pending_}) {
        for (uint32_t slot : *list) {
            const Hot& h = HotAt(slot);
            if (h.state == State::Active && LinkAlive(slot, h) && ColdAt(slot).id == id) return true;
        }
    }
    return false;
}

int TweenManager::Complete(const TweenId& id) {
    BusyScope busy(busy_);
    int count = 0;
    ForEachActiveWithId(id, [&](uint32_t slot, Hot& h) {
        Finish(slot, h);
        ++count;
    });
    return count;
}

int TweenManager::Kill(const TweenId& id, bool complete) {
    if (complete) return Complete(id);
    int count = 0;
    ForEachActiveWithId(id, [&](uint32_t, Hot& h) {
        MarkDone(h);
        ++count;
    });
    return count;
}

void TweenManager::KillAll() {
    for (const auto* list : {&active_, &pending_})
        for (uint32_t slot : *list) {
            Hot& h = HotAt(slot);
            if (h.state == State::Active) MarkDone(h);
        }
}

int TweenManager::activeCount() const {
    int count = 0;
    for (const auto* list : {&active_, &pending_})
        for (uint32_t slot : *list)
            if (HotAt(slot).state == State::Active) ++count;
    return count;
}

TweenManager::Hot* TweenManager::Resolve(const Tween& t) const {
    if (t.manager_ != this || (t.slot_ >> kChunkShift) >= chunks_.size()) return nullptr;
    Hot& h = HotAt(t.slot_);
    return h.generation == t.generation_ && h.state == State::Active ? &h : nullptr;
}

}  // namespace eng
