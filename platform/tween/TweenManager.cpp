#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace eng {

namespace {

float Sanitize(float seconds) { return std::isfinite(seconds) && seconds > 0.f ? seconds : 0.f; }

// Writes x through a plain float tween's in-place store, kept as raw captures.
template <class Store>
[[gnu::always_inline]] inline void StoreInPlace(const unsigned char* captures, float x) {
    Store store;
    std::memcpy(&store, captures, sizeof store);
    store.Float(x);
}

}  // namespace

// A plain float tween's value at time t inside its pass, given its ease and direction.
[[gnu::always_inline]] inline float TweenManager::PlainValue(float t, float invDuration, uint8_t shape, float from,
                                                             float to) {
    float p = std::min(t * invDuration, 1.f);
    // Most tweens keep the default ease and go forwards; laid out first, that costs one compare.
    float e;
    if (shape == static_cast<uint8_t>(kDefaultEase)) [[likely]] {
        e = InlineEase(kDefaultEase, p);
    } else {
        if (shape & kBackwards) p = 1.f - p;
        e = InlineEase(static_cast<Ease>(shape & ~kBackwards), p);
    }
    return from * (1.f - e) + to * e;
}

TweenManager::TweenManager() { std::fill(std::begin(idHead_), std::end(idHead_), kNoSlot); }

TweenManager::~TweenManager() {
    KillAll();
    ++busy_;
    for (uint32_t s : active_) Reclaim(s);
    for (size_t i = 0; i < pending_.size(); ++i) Reclaim(pending_[i]);
    active_.clear();
    activeRuns_.clear();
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
    Run& r = RunAt(slot);
    r.time = 0.f;
    r.duration = Sanitize(duration);
    r.invDuration = r.duration > 0.f ? 1.f / r.duration : 0.f;
    r.lane = 0;
    r.floatCall = 0;
    ColdAt(slot).order = started_++;
    pending_.push_back(slot);
    return slot;
}

uint8_t TweenManager::NumberFloatCall(FloatCall call) {
    static std::mutex numbering;
    static size_t used = 1;
    const std::lock_guard<std::mutex> lock(numbering);
    if (used == kFloatCalls) return 0;
    floatCalls_[used] = call;
    return static_cast<uint8_t>(used++);
}

uint32_t TweenManager::AcquireValue(ValueKind kind, TweenGetter get, TweenValue end, float duration) {
    const uint32_t slot = Acquire(duration);
    Hot& h = HotAt(slot);
    h.track = Track::Value;
    h.valueKind = kind;
    h.from = end;
    h.to = end;
    ColdAt(slot).get = std::move(get);
    return slot;
}

Tween TweenManager::StartMotion(const TransformMotion& motion, float duration) {
    if (!motion.target) return Tween();
    const uint32_t slot = Acquire(duration);
    HotAt(slot).track = Track::Motion;
    TransformMotion* placed = ::new (static_cast<void*>(&WideAt(slot).motion)) TransformMotion(motion);
    // A transform tween has no setter: its Run keeps where its motion is, for the short step.
    std::memcpy(RunAt(slot).setter, &placed, sizeof placed);
    return Tween(this, slot, ColdAt(slot).generation);
}

void TweenManager::Reclaim(uint32_t slot) {
    if (Clear(slot)) free_.push_back(slot);
}

bool TweenManager::Clear(uint32_t slot) {
    Hot& h = HotAt(slot);
    if (h.state == State::Free) return false;
    h.state = State::Done;
    RunAt(slot).lane = 0;
    if (const SmallSetterOps*& ops = SetterOpsAt(slot)) {
        const SmallSetterOps* held = ops;
        ops = nullptr;
        held->destroy(RunAt(slot).setter);
    }
    Wide& w = WideAt(slot);
    if (h.track == Track::Motion) {
        w.motion.~TransformMotion();
    } else if (h.flags & kWideSetter) {
        w.setter.~TweenSetter();
    }
    const uint8_t flags = h.flags;
    h.flags = 0;
    Cold& c = ColdAt(slot);
    c.get.reset();
    if (flags & kLinked) c.link.reset();
    if (flags & kHasComplete) c.complete.reset();
    if (flags & kCurve) c.curve = AnimationCurve();
    if (flags & kHasId) {
        UnlinkId(slot);
        c.id = TweenId();
    }
    if (++c.generation == 0) c.generation = 1;
    h.state = State::Free;
    return true;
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
            activeRuns_.push_back(&RunAt(slot));
        } else {
            Reclaim(slot);
        }
    }
    pending_.clear();

    // One sweep over the slots: each tween steps, and the ones still running are carried to
    // the next list. active_ itself stays as it is during the sweep, so queries from
    // completion steps see every tween once. Tweens found finished are cleared at once and
    // their slots freed after the sweep; ones killed after their own step go in the next one.
    // Until the first tween finishes the next list would be a copy of this one, so it is
    // only written from there on (one block copy), and an Update that ends nothing writes
    // no list at all.
    const size_t n = active_.size();
    const uint32_t* const active = active_.begin();
    finished_.clear();
    size_t kept = 0;
    const size_t firstDone = Sweep<false>(0, nullptr, nullptr, kept, scaledDt, unscaledDt);
    if (firstDone < n) {
        uint32_t* const next = next_.Room(n);
        Run** const nextRuns = nextRuns_.Room(n);
        std::copy(active, active + firstDone, next);
        std::copy(activeRuns_.begin(), activeRuns_.begin() + firstDone, nextRuns);
        kept = firstDone;
        Sweep<true>(firstDone + 1, next, nextRuns, kept, scaledDt, unscaledDt);
        next_.Resize(kept);
        nextRuns_.Resize(kept);
        active_.swap(next_);
        activeRuns_.swap(nextRuns_);
        next_.clear();
        nextRuns_.clear();
    }
    free_.insert(free_.end(), finished_.begin(), finished_.end());
    finished_.clear();
}

// Update's sweep from index k of the active list. With kKeep it writes the running tweens to
// the next list; without, it stops at the first tween that finishes and returns its index.
// Plain floats that stay inside their pass are stepped here, so that the list and the frame
// times stay in registers: one written in place makes no call, one with a float setter makes
// only that call, keeping the list, its place and the tween's Run across it. Transform
// tweens inside their pass are stepped here too (StepMotion, inlined: its call cost more than
// the registers it takes from the float lanes). Every other tween takes StepOne. The block table is read again after each call, as a setter or
// completion step that starts tweens may add blocks.
template <bool kKeep>
[[gnu::always_inline]] inline size_t TweenManager::Sweep(size_t k, uint32_t* next, Run** nextRuns, size_t& kept,
                                                         float scaledDt, float unscaledDt) {
    const uint32_t* const active = active_.begin();
    Run* const* const runs = activeRuns_.begin();
    Run* const* const end = activeRuns_.end();
    // Walked by pointer, so that one register holds both the list and the place in it; the
    // slot number is looked up only when it is needed.
    const auto slotAt = [&](Run* const* at) { return active[at - runs]; };
    const auto keep = [&](Run* const* at) __attribute__((always_inline)) {
        if constexpr (kKeep) {
            next[kept] = slotAt(at);
            nextRuns[kept] = *at;
            ++kept;
        }
    };
    for (Run* const* at = runs + k; at != end; ++at) {
        Run& r = **at;
        const uint8_t lane = r.lane;
        if (lane & kLaneInPlace) {
            const float t = r.time + ((lane & kLaneUnscaled) ? unscaledDt : scaledDt);
            if (t < r.duration) {
                const float x = PlainValue(t, r.invDuration, r.shape, r.from, r.to);
                r.time = t;
                StoreInPlace<FloatStore>(r.setter, x);
                keep(at);
                continue;
            }
        } else if (lane & kLaneMotion) {
            const float t = r.time + ((lane & kLaneUnscaled) ? unscaledDt : scaledDt);
            if (t < r.duration) {
                r.time = t;
                const uint32_t slot = slotAt(at);
                if (StepMotion(slot, r)) {
                    keep(at);
                    continue;
                }
                if (Clear(slot)) finished_.push_back(slot);
                if constexpr (!kKeep) return static_cast<size_t>(at - runs);
                continue;
            }
        } else if (lane) {
            float dt = scaledDt;
            if (lane & kLaneUnscaled) [[unlikely]] dt = unscaledDt;
            const float t = r.time + dt;
            if (t < r.duration) {
                const float x = PlainValue(t, r.invDuration, r.shape, r.from, r.to);
                r.time = t;
                floatCalls_[r.floatCall](r.setter, x);
                // A setter that changed nothing about its own tween leaves the lane set.
                if (r.lane || HotAt(slotAt(at)).state == State::Active) [[likely]] {
                    keep(at);
                    continue;
                }
                if (Clear(slotAt(at))) finished_.push_back(slotAt(at));
                if constexpr (!kKeep) return static_cast<size_t>(at - runs);
                continue;
            }
        }
        const uint32_t slot = slotAt(at);
        if (StepOne(slot, ChunkOf(slot), slot & (kChunkSize - 1), lane, scaledDt, unscaledDt)) {
            keep(at);
        } else if constexpr (!kKeep) {
            return static_cast<size_t>(at - runs);
        }
    }
    return active_.size();
}

// One tween's step in the sweep; false once it has finished (and been cleared). A plain
// float is written in place, or through its small setter, reading only its Run (and, at
// the end of a pass of an endless tween, counting the pass in Hot); everything else takes
// the general step.
[[gnu::always_inline]] inline bool TweenManager::StepOne(uint32_t slot, Chunk& chunk, uint32_t index, uint8_t lane,
                                                         float scaledDt, float unscaledDt) {
    Run& r = chunk.run[index];
    if (lane && !(lane & kLaneMotion)) {
        float t = r.time + ((lane & kLaneUnscaled) ? unscaledDt : scaledDt);
        if (!(t < r.duration)) {
            if (!(lane & kLaneEndless) || !(r.duration > 0.f))
                return StepGeneral(slot, chunk.hot[index], r, scaledDt, unscaledDt);
            // The same carry as NextPass, for a tween that can only go on.
            Hot& h = chunk.hot[index];
            const float passes = std::floor(t / r.duration);
            t = std::clamp(t - passes * r.duration, 0.f, r.duration);
            h.pass = AdvancePass(h.pass, passes) & 1;
            if (lane & kLaneYoyo)
                r.shape = static_cast<uint8_t>((r.shape & ~kBackwards) | (h.pass ? kBackwards : 0));
        }
        r.time = t;
        const float x = PlainValue(t, r.invDuration, r.shape, r.from, r.to);
        if (lane & kLaneInPlace) {
            StoreInPlace<FloatStore>(r.setter, x);
            return true;
        }
        floatCalls_[r.floatCall](r.setter, x);
        // A setter that changed nothing about its own tween leaves the lane set.
        if (r.lane || chunk.hot[index].state == State::Active) return true;
        if (Clear(slot)) finished_.push_back(slot);
        return false;
    }
    return StepGeneral(slot, chunk.hot[index], r, scaledDt, unscaledDt);
}

bool TweenManager::StepGeneral(uint32_t slot, Hot& h, Run& r, float scaledDt, float unscaledDt) {
    if (h.state == State::Active) {
        const float dt = (h.flags & kUnscaled) ? unscaledDt : scaledDt;
        if (!StepPlainValue(slot, h, r, dt)) Step(slot, h, r, dt);
    }
    if (h.state == State::Active) {
        Promote(h, r, SetterOpsAt(slot));
        return true;
    }
    // Cleared while its lines are still in the cache, but not reused before the sweep ends,
    // so that a query from a completion step never meets it again as a new tween.
    if (Clear(slot)) finished_.push_back(slot);
    return false;
}

// A transform tween's step inside its pass, its time already advanced; false once it has
// ended (its transform is gone, or applying it ended it).
[[gnu::always_inline]] inline bool TweenManager::StepMotion(uint32_t slot, Run& r) {
    if ((r.lane & kLaneLinked) && !ColdAt(slot).link) {
        MarkDone(slot, HotAt(slot));
        return false;
    }
    float p = std::min(r.time * r.invDuration, 1.f);
    float e;
    if (r.shape == static_cast<uint8_t>(kDefaultEase) && !(r.lane & kLaneCurve)) {
        e = InlineEase(kDefaultEase, p);
    } else {
        if (r.shape & kBackwards) p = 1.f - p;
        e = (r.lane & kLaneCurve) ? ColdAt(slot).curve.Evaluate(p)
                                  : InlineEase(static_cast<Ease>(r.shape & ~kBackwards), p);
    }
    const TransformMotion* motion;
    std::memcpy(&motion, r.setter, sizeof motion);
    if (!motion->ApplyFirstCycle(e)) {
        MarkDone(slot, HotAt(slot));
        return false;
    }
    return r.lane || HotAt(slot).state == State::Active;
}

void TweenManager::Promote(const Hot& h, Run& r, const SmallSetterOps* ops) {
    constexpr uint8_t kOffPath = kLinked | kCurve | kWideSetter;
    if (generalStepsOnly_) {
        r.lane = 0;
        return;
    }
    if (h.track == Track::Motion) {
        // An accumulating tween's first pass has no cycle to add yet.
        if (!(h.flags & kStarted) || (h.loopType == LoopType::Incremental && h.pass != 0) || !(r.duration > 0.f)) {
            r.lane = 0;
            return;
        }
        const bool backwards = h.loopType == LoopType::Yoyo && (h.pass & 1);
        r.shape = static_cast<uint8_t>(static_cast<uint8_t>(h.ease) | (backwards ? kBackwards : 0));
        uint8_t lane = kLaneMotion;
        if (h.flags & kUnscaled) lane |= kLaneUnscaled;
        if (h.flags & kCurve) lane |= kLaneCurve;
        if (h.flags & kLinked) lane |= kLaneLinked;
        r.lane = lane;
        return;
    }
    if (h.track != Track::Value || h.valueKind != ValueKind::Float || (h.flags & (kStarted | kOffPath)) != kStarted ||
        !ops || (!r.floatCall && ops != &kSmallSetterOps<FloatStore>) ||
        (h.loopType == LoopType::Incremental && h.pass != 0)) {
        r.lane = 0;
        return;
    }
    r.from = h.from.v.x;
    r.to = h.to.v.x;
    const bool backwards = h.loopType == LoopType::Yoyo && (h.pass & 1);
    r.shape = static_cast<uint8_t>(static_cast<uint8_t>(h.ease) | (backwards ? kBackwards : 0));
    uint8_t lane = kLanePlain;
    if (h.flags & kUnscaled) lane |= kLaneUnscaled;
    if (ops == &kSmallSetterOps<FloatStore>) lane |= kLaneInPlace;
    if (h.loops < 0 && h.loopType != LoopType::Incremental) lane |= kLaneEndless;
    if (h.loopType == LoopType::Yoyo) lane |= kLaneYoyo;
    r.lane = lane;
}

void TweenManager::CallSmallSetter(uint32_t slot, const TweenValue& v) {
    if (const SmallSetterOps* ops = SetterOpsAt(slot)) ops->call(RunAt(slot).setter, v);
}

int32_t TweenManager::AdvancePass(int32_t pass, float passes) {
    const int64_t next = static_cast<int64_t>(pass) + static_cast<int64_t>(std::min(passes, 1e9f));
    return static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX - 1));
}

// The common case inside one pass when the lane is not set: a started float or vector
// tween with a standard ease and a small setter, not linked, that neither crosses the end
// of its pass nor accumulates passes. Everything else (and this case at a pass boundary)
// takes the general step.
[[gnu::always_inline]] inline bool TweenManager::StepPlainValue(uint32_t slot, Hot& h, Run& r, float dt) {
    constexpr uint8_t kOffPath = kLinked | kCurve | kWideSetter;
    if ((h.flags & (kStarted | kOffPath)) != kStarted || h.track != Track::Value || h.valueKind == ValueKind::Int)
        return false;
    if (h.loopType == LoopType::Incremental && h.pass != 0) return false;
    const float t = r.time + dt;
    if (!(t < r.duration)) return false;  // also false for a zero duration
    r.time = t;
    float p = std::min(t * r.invDuration, 1.f);
    if (h.loopType == LoopType::Yoyo && (h.pass & 1)) p = 1.f - p;
    const float e = InlineEase(h.ease, p);
    TweenValue out;
    if (h.valueKind == ValueKind::Float) {
        const float x = h.from.v.x * (1.f - e) + h.to.v.x * e;
        out.v = glm::vec4(x, 0.f, 0.f, 0.f);
    } else {
        out.v = h.from.v * (1.f - e) + h.to.v * e;
    }
    CallSmallSetter(slot, out);
    return true;
}

[[gnu::always_inline]] inline void TweenManager::Step(uint32_t slot, Hot& h, Run& r, float dt) {
    if (((h.flags & kLinked) || h.track == Track::Motion) && !LinkAlive(slot, h)) {
        MarkDone(slot, h);
        return;
    }
    r.time += dt;
    if (r.time < 0.f) return;  // still waiting out the delay; the remainder past it is kept
    if (!(h.flags & kStarted) && !Begin(slot, h)) return;
    if (r.time >= r.duration && !NextPass(slot, h, r)) return;
    const float p = r.duration > 0.f ? std::min(r.time * r.invDuration, 1.f) : 1.f;
    ApplyAt(slot, h, h.pass, p, false);
}

bool TweenManager::NextPass(uint32_t slot, Hot& h, Run& r) {
    if (r.duration <= 0.f) {
        if (h.loops >= 0) {
            Finish(slot, h);
            return false;
        }
        ++h.pass;
        r.time = 0.f;
    } else {
        const float passes = std::floor(r.time / r.duration);
        if (h.loops >= 0 && static_cast<float>(h.pass) + passes >= static_cast<float>(h.loops)) {
            Finish(slot, h);
            return false;
        }
        r.time = std::clamp(r.time - passes * r.duration, 0.f, r.duration);
        h.pass = AdvancePass(h.pass, passes);
    }
    // An endless tween that does not accumulate only needs to know forwards or backwards.
    if (h.loops < 0 && h.loopType != LoopType::Incremental) h.pass &= 1;
    return true;
}

bool TweenManager::Begin(uint32_t slot, Hot& h) {
    h.flags |= kStarted;
    if (h.track == Track::Value) {
        Cold& c = ColdAt(slot);
        if (c.get) {
            const TweenValue start = c.get();
            h.from = start;
        }
        return h.state == State::Active;
    }
    if (!WideAt(slot).motion.Begin()) {
        MarkDone(slot, h);
        return false;
    }
    return true;
}

inline float TweenManager::Eased(uint32_t slot, const Hot& h, float p) const {
    return (h.flags & kCurve) ? ColdAt(slot).curve.Evaluate(p) : EaseValue(h.ease, p);
}

[[gnu::always_inline]] inline bool TweenManager::ApplyAt(uint32_t slot, Hot& h, int pass, float p, bool end) {
    if (h.loopType == LoopType::Yoyo && (pass & 1)) p = 1.f - p;
    // Standard eases end exactly on 0 and 1, so the final step uses those without rounding.
    const float e = end && !(h.flags & kCurve) ? p : Eased(slot, h, p);
    const int cycle = h.loopType == LoopType::Incremental ? pass : 0;
    if (h.track == Track::Value) {
        TweenValue out;
        if (h.valueKind == ValueKind::Int) {
            const double a = static_cast<double>(h.from.i);
            const double b = static_cast<double>(h.to.i);
            const double x = a + (b - a) * (static_cast<double>(cycle) + static_cast<double>(e));
            out.i = static_cast<int64_t>(std::llround(std::clamp(x, double{INT32_MIN}, double{INT32_MAX})));
        } else if (cycle == 0) {
            // The two-product form lands exactly on both ends.
            out.v = h.from.v * (1.f - e) + h.to.v * e;
        } else {
            out.v = h.from.v + (h.to.v - h.from.v) * (static_cast<float>(cycle) + e);
        }
        if (h.flags & kWideSetter) {
            WideAt(slot).setter(out);
        } else {
            CallSmallSetter(slot, out);
        }
        return true;
    }
    return ApplyMotion(slot, h, cycle, e, end);
}

bool TweenManager::ApplyMotion(uint32_t slot, Hot& h, int cycle, float e, bool end) {
    const TransformMotion& m = WideAt(slot).motion;
    if (end ? m.ApplyEnd(cycle, e) : m.Apply(cycle, e)) return true;
    MarkDone(slot, h);
    return false;
}

void TweenManager::Finish(uint32_t slot, Hot& h) {
    if (!LinkAlive(slot, h)) {
        MarkDone(slot, h);
        return;
    }
    if (!(h.flags & kStarted) && !Begin(slot, h)) return;
    if (h.state != State::Active) return;
    MarkDone(slot, h);
    const int last = h.loops >= 0 ? std::max(h.loops, 1) - 1 : h.pass;
    if (!ApplyAt(slot, h, last, 1.f, true)) return;
    if (!(h.flags & kHasComplete)) return;
    Cold& c = ColdAt(slot);
    if (c.complete) c.complete();
}

// ---- queries and control ----------------------------------------------------------------

template <class F>
void TweenManager::Visit(uint32_t slot, Hot& h, F& f) {
    if (LinkAlive(slot, h)) {
        f(slot, h);
    } else {
        MarkDone(slot, h);
    }
}

void TweenManager::SetId(uint32_t slot, Hot& h, const TweenId& id) {
    Cold& c = ColdAt(slot);
    if (h.flags & kHasId) UnlinkId(slot);
    c.id = id;
    if (id.empty()) {
        h.flags &= static_cast<uint8_t>(~kHasId);
        return;
    }
    h.flags |= kHasId;
    // Kept in start order: a tween usually gets its id as it starts, so it goes at the end.
    uint32_t& head = IdHead(id);
    uint32_t prev = kNoSlot;
    uint32_t next = head;
    while (next != kNoSlot && ColdAt(next).order < c.order) {
        prev = next;
        next = ColdAt(next).idNext;
    }
    c.idPrev = prev;
    c.idNext = next;
    (prev == kNoSlot ? head : ColdAt(prev).idNext) = slot;
    if (next != kNoSlot) ColdAt(next).idPrev = slot;
}

void TweenManager::UnlinkId(uint32_t slot) {
    Cold& c = ColdAt(slot);
    (c.idPrev == kNoSlot ? IdHead(c.id) : ColdAt(c.idPrev).idNext) = c.idNext;
    if (c.idNext != kNoSlot) ColdAt(c.idNext).idPrev = c.idPrev;
    c.idPrev = c.idNext = kNoSlot;
}

bool TweenManager::GatherId(const TweenId& id, uint32_t* out, size_t capacity, size_t& count) const {
    count = 0;
    if (id.empty()) return true;
    for (uint32_t slot = IdHead(id); slot != kNoSlot; slot = ColdAt(slot).idNext) {
        if (HotAt(slot).state != State::Active || !(ColdAt(slot).id == id)) continue;
        if (count == capacity) return false;
        out[count++] = slot;
    }
    return true;
}

template <class F>
void TweenManager::ForEachActiveWithId(const TweenId& id, F&& f) {
    // Only the tweens present now: ones started by completion steps on the way are left alone,
    // and one that an earlier step killed or gave another id is passed over.
    const auto visit = [&](uint32_t slot) {
        Hot& h = HotAt(slot);
        if (h.state == State::Active && (h.flags & kHasId) && ColdAt(slot).id == id) Visit(slot, h, f);
    };
    constexpr size_t kInline = 32;
    uint32_t inlineSlots[kInline];
    size_t count = 0;
    if (GatherId(id, inlineSlots, kInline, count)) {
        for (size_t i = 0; i < count; ++i) visit(inlineSlots[i]);
        return;
    }
    std::vector<uint32_t> slots;
    for (uint32_t slot = IdHead(id); slot != kNoSlot; slot = ColdAt(slot).idNext) slots.push_back(slot);
    for (uint32_t slot : slots) visit(slot);
}

bool TweenManager::IsTweening(const TweenId& id) const {
    if (id.empty()) return false;
    for (uint32_t slot = IdHead(id); slot != kNoSlot; slot = ColdAt(slot).idNext) {
        const Hot& h = HotAt(slot);
        if (h.state == State::Active && LinkAlive(slot, h) && ColdAt(slot).id == id) return true;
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
    ForEachActiveWithId(id, [&](uint32_t slot, Hot& h) {
        MarkDone(slot, h);
        ++count;
    });
    return count;
}

void TweenManager::KillAll() {
    for (const auto* list : {&active_, &pending_})
        for (uint32_t slot : *list) {
            Hot& h = HotAt(slot);
            if (h.state == State::Active) MarkDone(slot, h);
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
    return h.state == State::Active && ColdAt(t.slot_).generation == t.generation_ ? &h : nullptr;
}

}  // namespace eng
