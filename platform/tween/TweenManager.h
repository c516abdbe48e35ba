#pragma once
// The tweening library's owner of all tweens. Each World owns one (World::tweens(), and
// eng::Tweens() for the current world); tests and tools may make their own and call Update.
//
// Default ease: OutQuad. Tweens that do not name an ease are mostly counters, fills and
// short settling moves; a decelerating finish reads as the value arriving, where Linear
// looks mechanical, and OutQuad is the default designers know from common tweening tools,
// so timings tuned elsewhere look the same here.
//
// Update timing.
// - World::Step calls Update(scaledDt, unscaledDt) in step 5 of its frame, after the
//   behaviours' Update and before their LateUpdate. A tween advances by the scaled frame
//   time (which stops while the time scale is 0) unless it is set to unscaled time.
// - A new tween makes its first step in the next Update call: one started from a
//   behaviour's Update steps in the same frame; one started from a completion step or a
//   setter during Update steps in the following frame. Starting applies nothing.
// - The delay counts down before the first step; the part of the frame left over when it
//   runs out is the tween's first step. The start value (getter, or the transform's current
//   pose) is read at that first step, so a value put in place during the delay is used.
// - A frame that runs past the end of a pass carries the excess into the next pass, so
//   loops keep their period. A frame that runs past the last pass sets the value exactly
//   to its end, drops the excess and runs the completion step in that same Update; a tween
//   the completion step starts begins from zero in the next Update.
// - Tweens step in the order they were started.
//
// Kill and complete. Kill stops a tween where it is: the value stays, the completion step
// never runs. Complete puts it at its end value now (as after all its passes; an endless
// tween ends at the end of the pass it is in) and runs its completion step once. A tween
// whose linked object (a transform tween's transform, or SetLink) has been destroyed is
// killed silently and never touches the object. A finished tween's handle is inert.
//
// Re-entrancy. Completion steps, getters and setters may start, kill and complete tweens,
// their own id included. A finished tween's slot is not reused before the current Update
// pass ends; new tweens wait for the next Update. Complete(id) and Kill(id) act on the
// tweens active when they are called, so a completion step that starts a new tween under
// the same id leaves the new one running. Update is not re-entrant: a call from inside an
// Update, a Complete or a completion step does nothing.
//
// Storage. Slots live in fixed blocks that are reused; starting a tween allocates nothing
// once the pool and its lists have grown to the peak number of tweens. Setters and getters
// keep up to 48 bytes of captures in place, completion steps up to 64. A running float
// tween's step reads a pointer to 32 dense bytes and writes four of them, plus its float
// (or whatever its setter writes); an endless one counts its passes there too. An Update
// in which no tween finishes writes no list. Queries by id walk only the tweens whose id
// falls in the same one of 128 buckets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/Resources.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/InplaceFunction.h"
#include "platform/tween/TransformMotion.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenId.h"

namespace eng {

// A tweened value as the manager stores it: floats and vectors in v, integers in i.
union TweenValue {
    glm::vec4 v;
    int64_t i;
};

using TweenSetter = InplaceFunction<void(const TweenValue&), 48>;
using TweenGetter = InplaceFunction<TweenValue(), 48>;

class TweenManager {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Update(float scaledDt, float unscaledDt);

    // Value tweens from the getter's value at the first step to `end` over `duration`
    // seconds. The int tween moves through the reals and hands the setter the nearest
    // integer (halves away from zero).
    template <class Get, class Set>
    Tween ToFloat(Get&& get, Set&& set, float end, float duration) {
        return StartValue(
            ValueKind::Float,
            TweenGetter([g = std::forward<Get>(get)]() mutable { return Vec(static_cast<float>(g()), 0, 0, 0); }),
            FloatSetter<std::decay_t<Set>>{std::forward<Set>(set)}, Vec(end, 0, 0, 0), duration);
    }
    // A tween of a plain float, read at the first step and written in place at each step
    // (no setter call). The float must outlive the tween, or the tween be linked to its owner.
    Tween ToFloat(float* target, float end, float duration) {
        if (!target) return Tween();
        return StartValue(
            ValueKind::Float, TweenGetter([target] { return Vec(*target, 0, 0, 0); }), FloatStore{target},
            Vec(end, 0, 0, 0), duration);
    }
    template <class Get, class Set>
    Tween ToInt(Get&& get, Set&& set, int end, float duration) {
        return StartValue(
            ValueKind::Int,
            TweenGetter([g = std::forward<Get>(get)]() mutable { return Int(static_cast<int>(g())); }),
            [s = std::forward<Set>(set)](const TweenValue& v) mutable { s(static_cast<int>(v.i)); },
            Int(end), duration);
    }
    template <class Get, class Set>
    Tween ToVec2(Get&& get, Set&& set, glm::vec2 end, float duration) {
        return StartValue(
            ValueKind::Vector,
            TweenGetter([g = std::forward<Get>(get)]() mutable {
                const glm::vec2 x = g();
                return Vec(x.x, x.y, 0, 0);
            }),
            [s = std::forward<Set>(set)](const TweenValue& v) mutable { s(glm::vec2(v.v)); },
            Vec(end.x, end.y, 0, 0), duration);
    }
    template <class Get, class Set>
    Tween ToVec3(Get&& get, Set&& set, glm::vec3 end, float duration) {
        return StartValue(
            ValueKind::Vector,
            TweenGetter([g = std::forward<Get>(get)]() mutable {
                const glm::vec3 x = g();
                return Vec(x.x, x.y, x.z, 0);
            }),
            [s = std::forward<Set>(set)](const TweenValue& v) mutable { s(glm::vec3(v.v)); },
            Vec(end.x, end.y, end.z, 0), duration);
    }
    template <class Get, class Set>
    Tween ToColor(Get&& get, Set&& set, eng::Color end, float duration) {
        return StartValue(
            ValueKind::Vector,
            TweenGetter([g = std::forward<Get>(get)]() mutable {
                const eng::Color c = g();
                return Vec(c.r, c.g, c.b, c.a);
            }),
            [s = std::forward<Set>(set)](const TweenValue& v) mutable {
                s(eng::Color{v.v.x, v.v.y, v.v.z, v.v.w});
            },
            Vec(end.r, end.g, end.b, end.a), duration);
    }

    // A transform tween (see TransformTweens.h for the functions that build them).
    Tween StartMotion(const TransformMotion& motion, float duration);

    // Any active tween with this id, also while it waits out its delay.
    bool IsTweening(const TweenId& id) const;
    // Completes every active tween with this id; returns how many.
    int Complete(const TweenId& id);
    // Kills every active tween with this id (completing them instead when asked); returns how many.
    int Kill(const TweenId& id, bool complete = false);
    // Kills every tween; no completion step runs.
    void KillAll();

    // Every tween takes the general step, never a short one: the reference that tests hold
    // the short steps to. Takes effect from each tween's next step.
    void SetGeneralStepsOnly(bool only) { generalStepsOnly_ = only; }

    int activeCount() const;
    // Slots allocated so far (grows in blocks, never shrinks).
    size_t capacity() const { return chunks_.size() * kChunkSize; }

private:
    friend class Tween;

    enum class State : uint8_t { Free, Active, Done };
    enum class Track : uint8_t { Value, Motion };
    enum class ValueKind : uint8_t { Float, Int, Vector };
    enum Flag : uint8_t {
        kStarted = 1,
        kUnscaled = 2,
        kLinked = 4,
        kCurve = 8,
        kWideSetter = 16,  // the setter lives in Wide
        kHasId = 32,
        kHasComplete = 64,
    };

    // What only the general step reads: the kind of tween, its passes and its full values.
    struct Hot {
        State state = State::Free;
        Track track = Track::Value;
        ValueKind valueKind = ValueKind::Float;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        uint8_t flags = 0;
        int32_t loops = 1;
        int32_t pass = 0;
        TweenValue from{};
        TweenValue to{};
    };

    // What a step inside a pass reads and writes, packed so that 64k running tweens stream
    // through 32 bytes each: the time into the current pass (negative while the delay runs),
    // the duration and its reciprocal (so a step multiplies), the captures of a setter that
    // needs no more than a pointer and the number of its float call, and a copy of what a
    // plain float step needs, so that the step reads nothing else. The lane is set only by
    // the general step, after it has checked that the tween is started and does not
    // accumulate passes, and is either a float tween with a standard ease, no link and a small
    // setter that takes a float, or a transform tween (kLaneMotion, which steps only inside a
    // pass and leaves every pass end to the general step). Everything that could change that
    // (a handle's setter, a kill, the end of the tween) clears it, so the plain step never
    // looks at Hot except to count a pass.
    struct Run {
        float time = 0.f;
        float duration = 0.f;
        float invDuration = 0.f;
        float from = 0.f;
        float to = 0.f;
        uint8_t lane = 0;
        // The ease, with kBackwards set in an odd pass of a yoyo: one compare tells the common
        // forwards default-eased step.
        uint8_t shape = static_cast<uint8_t>(kDefaultEase);
        uint8_t floatCall = 0;  // the small setter's number in floatCalls_, 0 for none
        uint8_t unused = 0;
        // A small setter's captures; for a transform tween, the address of its motion.
        alignas(void*) unsigned char setter[sizeof(void*)];
    };
    static_assert(sizeof(Run) == 24 + sizeof(void*), "a plain float step should read 32 bytes (28 with 32-bit pointers)");
    static constexpr uint8_t kBackwards = 0x80;
    static float PlainValue(float t, float invDuration, uint8_t shape, float from, float to);
    static_assert(kEaseCount <= kBackwards, "eases must leave the backwards bit free");
    enum Lane : uint8_t {
        kLanePlain = 1,
        kLaneUnscaled = 2,
        kLaneInPlace = 4,  // the setter is a FloatStore
        kLaneEndless = 8,  // repeats for ever, forwards or yoyo, so a pass end is counted in the lane
        kLaneYoyo = 16,
        kLaneMotion = 32,  // a transform tween, applied by its motion
        kLaneCurve = 64,   // a transform tween eased by its curve
        kLaneLinked = 128,  // a transform tween whose link is checked before each step
    };

    // A small setter's operations; its captures live in its Run. Slots never move, so there
    // is nothing to move. A setter that takes a float directly also gets a call with the
    // float in a register (numbered in floatCalls_ below), which the plain float step uses
    // instead of building a value.
    struct SmallSetterOps {
        void (*call)(void* captures, const TweenValue& v);
        void (*destroy)(void* captures) noexcept;
    };
    template <class D>
    static void CallSmall(void* captures, const TweenValue& v) {
        (*std::launder(static_cast<D*>(captures)))(v);
    }
    template <class D>
    static void CallSmallFloat(void* captures, float x) {
        std::launder(static_cast<D*>(captures))->Float(x);
    }
    template <class D>
    static void DestroySmall(void* captures) noexcept {
        std::launder(static_cast<D*>(captures))->~D();
    }
    template <class D>
    static constexpr SmallSetterOps kSmallSetterOps{&CallSmall<D>, &DestroySmall<D>};

    // The float calls of small setters by number, handed out once per setter type for the
    // whole process, so that a plain step finds its call in its own Run instead of streaming
    // a pointer per tween beside it. Number 0 is none; a setter type past the table's end gets
    // 0 and takes the general step.
    using FloatCall = void (*)(void* captures, float x);
    static constexpr size_t kFloatCalls = 256;
    static inline FloatCall floatCalls_[kFloatCalls] = {};
    static uint8_t NumberFloatCall(FloatCall call);
    template <class D>
    static uint8_t FloatCallNumber() {
        if constexpr (requires(D& d, float x) { d.Float(x); }) {
            static const uint8_t number = NumberFloatCall(&CallSmallFloat<D>);
            return number;
        } else {
            return 0;
        }
    }

    // A float tween's setter as the caller gave it, reachable both ways.
    template <class S>
    struct FloatSetter {
        S set;
        void operator()(const TweenValue& v) { set(v.v.x); }
        void Float(float x) { set(x); }
    };

    // A transform tween's motion, or a setter with larger captures; which one is alive is
    // told by the track and kWideSetter.
    union Wide {
        Wide() {}
        ~Wide() {}
        TransformMotion motion;
        TweenSetter setter;
    };

    // What steps rarely need. The fields every tween uses come first, so that starting and
    // reclaiming a plain tween touches one cache line here; the flags tell which of the
    // others are in use.
    struct Cold {
        uint32_t generation = 1;
        // Tweens with an id are chained per bucket of the id's hash; order is the start order,
        // in which queries by id visit them.
        uint32_t idPrev = kNoSlot;
        uint32_t idNext = kNoSlot;
        uint64_t order = 0;
        Ref<Object> link;
        TweenGetter get;
        TweenCallback complete;
        AnimationCurve curve;
        TweenId id;
    };

    // While one is alive, Update does nothing: a slot whose step is running must not be reclaimed.
    class BusyScope {
    public:
        explicit BusyScope(int& depth) : depth_(depth) { ++depth_; }
        ~BusyScope() { --depth_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        int& depth_;
    };

    static constexpr uint32_t kNoSlot = UINT32_MAX;
    static constexpr uint32_t kChunkShift = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;
    struct Chunk {
        Run run[kChunkSize];
        const SmallSetterOps* setterOps[kChunkSize] = {};  // null for none or a wide setter
        Hot hot[kChunkSize];
        Wide wide[kChunkSize];
        Cold cold[kChunkSize];
    };

    // The setter of a plain float tween, recognised by the step and written without a call.
    struct FloatStore {
        float* target;
        void operator()(const TweenValue& v) const { *target = v.v.x; }
        void Float(float x) const { *target = x; }
    };

    static TweenValue Vec(float x, float y, float z, float w) {
        TweenValue v;
        v.v = glm::vec4(x, y, z, w);
        return v;
    }
    static TweenValue Int(int x) {
        TweenValue v;
        v.i = x;
        return v;
    }

    Chunk& ChunkOf(uint32_t slot) const { return *chunks_[slot >> kChunkShift]; }
    Hot& HotAt(uint32_t slot) const { return ChunkOf(slot).hot[slot & (kChunkSize - 1)]; }
    Run& RunAt(uint32_t slot) const { return ChunkOf(slot).run[slot & (kChunkSize - 1)]; }
    const SmallSetterOps*& SetterOpsAt(uint32_t slot) const {
        return ChunkOf(slot).setterOps[slot & (kChunkSize - 1)];
    }
    Wide& WideAt(uint32_t slot) const { return ChunkOf(slot).wide[slot & (kChunkSize - 1)]; }
    Cold& ColdAt(uint32_t slot) const { return ChunkOf(slot).cold[slot & (kChunkSize - 1)]; }
    // The slot of a handle while its tween is active, else null.
    Hot* Resolve(const Tween& t) const;
    // The same, for a handle about to change how its tween steps.
    Hot* ResolveToChange(const Tween& t) {
        Hot* h = Resolve(t);
        if (h) RunAt(t.slot_).lane = 0;
        return h;
    }

    template <class W>
    Tween StartValue(ValueKind kind, TweenGetter get, W&& set, TweenValue end, float duration) {
        using D = std::decay_t<W>;
        const uint32_t slot = AcquireValue(kind, std::move(get), end, duration);
        if constexpr (sizeof(D) <= sizeof(Run::setter) && alignof(D) <= alignof(void*)) {
            ::new (static_cast<void*>(RunAt(slot).setter)) D(std::forward<W>(set));
            SetterOpsAt(slot) = &kSmallSetterOps<D>;
            RunAt(slot).floatCall = FloatCallNumber<D>();
        } else {
            ::new (static_cast<void*>(&WideAt(slot).setter)) TweenSetter(std::forward<W>(set));
            HotAt(slot).flags |= kWideSetter;
        }
        return Tween(this, slot, ColdAt(slot).generation);
    }
    uint32_t AcquireValue(ValueKind kind, TweenGetter get, TweenValue end, float duration);
    uint32_t Acquire(float duration);
    void Reclaim(uint32_t slot);
    bool Clear(uint32_t slot);  // destroys what the slot holds; false if it was free already

    template <bool kKeep>
    size_t Sweep(size_t k, uint32_t* next, Run** nextRuns, size_t& kept, float scaledDt, float unscaledDt);
    // One tween's step, given where it lives and its lane as read before the call.
    bool StepOne(uint32_t slot, Chunk& chunk, uint32_t index, uint8_t lane, float scaledDt, float unscaledDt);
    [[gnu::noinline]] bool StepGeneral(uint32_t slot, Hot& h, Run& r, float scaledDt, float unscaledDt);
    void Step(uint32_t slot, Hot& h, Run& r, float dt);
    bool StepPlainValue(uint32_t slot, Hot& h, Run& r, float dt);
    bool StepMotion(uint32_t slot, Run& r);
    void Promote(const Hot& h, Run& r, const SmallSetterOps* ops);
    void CallSmallSetter(uint32_t slot, const TweenValue& v);
    static int32_t AdvancePass(int32_t pass, float passes);
    [[gnu::noinline]] bool NextPass(uint32_t slot, Hot& h, Run& r);
    bool LinkAlive(uint32_t slot, const Hot& h) const {
        if (h.track == Track::Motion && !WideAt(slot).motion.target) return false;
        return !(h.flags & kLinked) || static_cast<bool>(ColdAt(slot).link);
    }
    [[gnu::noinline]] bool Begin(uint32_t slot, Hot& h);
    float Eased(uint32_t slot, const Hot& h, float p) const;
    bool ApplyAt(uint32_t slot, Hot& h, int pass, float p, bool end);
    [[gnu::noinline]] bool ApplyMotion(uint32_t slot, Hot& h, int cycle, float e, bool end);
    void Finish(uint32_t slot, Hot& h);
    void MarkDone(uint32_t slot, Hot& h) {
        h.state = State::Done;
        RunAt(slot).lane = 0;
    }
    template <class F>
    void Visit(uint32_t slot, Hot& h, F& f);
    template <class F>
    void ForEachActiveWithId(const TweenId& id, F&& f);

    // A list that grows to its peak and is then refilled in place; the sweep writes the next
    // list through a plain pointer, so it never clears or re-checks room.
    template <class T>
    class PeakList {
    public:
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        T operator[](size_t i) const { return data_[i]; }
        const T* begin() const { return data_.get(); }
        const T* end() const { return data_.get() + size_; }
        void clear() { size_ = 0; }
        void push_back(T value) {
            if (size_ == capacity_) Grow(size_ + 1);
            data_[size_++] = value;
        }
        // Storage for at least n values, to be filled and then sized with Resize.
        T* Room(size_t n) {
            if (capacity_ < n) Grow(n);
            return data_.get();
        }
        void Resize(size_t n) { size_ = n; }
        void swap(PeakList& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }

    private:
        void Grow(size_t n) {
            const size_t capacity = std::max({n, capacity_ * 2, size_t{64}});
            std::unique_ptr<T[]> data(new T[capacity]);
            std::copy(begin(), end(), data.get());
            data_ = std::move(data);
            capacity_ = capacity;
        }
        std::unique_ptr<T[]> data_;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<uint32_t> free_;
    PeakList<uint32_t> active_;   // stepping, in start order
    PeakList<uint32_t> pending_;  // started since the last Update
    PeakList<uint32_t> next_;     // Update's sweep: still running
    // The Runs of active_ and next_, entry by entry: the sweep reaches a tween's step data with
    // one load instead of finding its block first (slots never move, so neither do Runs).
    PeakList<Run*> activeRuns_;
    PeakList<Run*> nextRuns_;
    std::vector<uint32_t> finished_;  // Update's sweep: cleared, to free after it
    int busy_ = 0;  // Update, Complete or a handle's Complete is running
    bool generalStepsOnly_ = false;
    uint64_t started_ = 0;  // tweens started so far, for their order
    // Live tweens with an id, chained by the id's hash, so that a query by id walks only the
    // tweens whose id shares its bucket, and one for an id no tween carries (the usual case of
    // a per-frame "is it still running") answers at once.
    static constexpr uint32_t kIdBuckets = 128;
    uint32_t idHead_[kIdBuckets];
    uint32_t& IdHead(const TweenId& id) { return idHead_[id.hash() & (kIdBuckets - 1)]; }
    uint32_t IdHead(const TweenId& id) const { return idHead_[id.hash() & (kIdBuckets - 1)]; }
    void SetId(uint32_t slot, Hot& h, const TweenId& id);
    void UnlinkId(uint32_t slot);
    // Fills `out` with the active tweens carrying `id`, in start order; false (and `out` is
    // not complete) when there are more than `capacity`.
    bool GatherId(const TweenId& id, uint32_t* out, size_t capacity, size_t& count) const;
};

}  // namespace eng
