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
// keep up to 48 bytes of captures in place, completion steps up to 64. A step reads one
// dense cache line per tween and writes eight bytes (plus the transform, or the setter's
// captures beyond the first eight bytes). Queries by id scan the live tweens.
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
// Setters capturing no more than a pointer live with the step's own data.
using TweenSmallSetter = InplaceFunction<void(const TweenValue&), 8>;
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
            [s = std::forward<Set>(set)](const TweenValue& v) mutable { s(v.v.x); },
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

    // What a step reads: one cache line per tween, densely packed, written only by the first
    // step (a value tween with a small setter needs nothing else but its Clock).
    struct alignas(64) Hot {
        State state = State::Free;
        Track track = Track::Value;
        ValueKind valueKind = ValueKind::Float;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        uint8_t flags = 0;
        int32_t loops = 1;
        float duration = 0.f;
        TweenValue from{};
        TweenValue to{};
        TweenSmallSetter set;
    };
    static_assert(sizeof(Hot) == 64, "a value tween's step should read one cache line");

    // What a step writes: time into the current pass (negative while the delay runs) and
    // the pass number; beside them the reciprocal of the duration, so a step multiplies.
    struct Clock {
        float time = 0.f;
        int32_t pass = 0;
        float invDuration = 0.f;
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

    static constexpr uint32_t kChunkShift = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;
    struct Chunk {
        Hot hot[kChunkSize];
        Clock clock[kChunkSize];
        Wide wide[kChunkSize];
        Cold cold[kChunkSize];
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
    Clock& ClockAt(uint32_t slot) const { return ChunkOf(slot).clock[slot & (kChunkSize - 1)]; }
    Wide& WideAt(uint32_t slot) const { return ChunkOf(slot).wide[slot & (kChunkSize - 1)]; }
    Cold& ColdAt(uint32_t slot) const { return ChunkOf(slot).cold[slot & (kChunkSize - 1)]; }
    // The slot of a handle while its tween is active, else null.
    Hot* Resolve(const Tween& t) const;

    template <class W>
    Tween StartValue(ValueKind kind, TweenGetter get, W&& set, TweenValue end, float duration) {
        using D = std::decay_t<W>;
        const uint32_t slot = AcquireValue(kind, std::move(get), end, duration);
        Hot& h = HotAt(slot);
        if constexpr (sizeof(D) <= TweenSmallSetter::kCapacity) {
            h.set = TweenSmallSetter(std::forward<W>(set));
        } else {
            ::new (static_cast<void*>(&WideAt(slot).setter)) TweenSetter(std::forward<W>(set));
            h.flags |= kWideSetter;
        }
        return Tween(this, slot, ColdAt(slot).generation);
    }
    uint32_t AcquireValue(ValueKind kind, TweenGetter get, TweenValue end, float duration);
    uint32_t Acquire(float duration);
    void Reclaim(uint32_t slot);
    bool Clear(uint32_t slot);  // destroys what the slot holds; false if it was free already

    void Step(uint32_t slot, Hot& h, Clock& c, float dt);
    bool StepPlainValue(Hot& h, Clock& c, float dt);
    [[gnu::noinline]] bool NextPass(uint32_t slot, Hot& h, Clock& c);
    bool LinkAlive(uint32_t slot, const Hot& h) const;
    [[gnu::noinline]] bool Begin(uint32_t slot, Hot& h);
    float Eased(uint32_t slot, const Hot& h, float p) const;
    bool ApplyAt(uint32_t slot, Hot& h, int pass, float p, bool end);
    [[gnu::noinline]] bool ApplyMotion(uint32_t slot, Hot& h, int cycle, float e, bool end);
    void Finish(uint32_t slot, Hot& h);
    void MarkDone(Hot& h) { h.state = State::Done; }
    template <class F>
    void Visit(uint32_t slot, Hot& h, F& f);
    template <class F>
    void ForEachActiveWithId(const TweenId& id, F&& f);

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;   // stepping, in start order
    std::vector<uint32_t> pending_;  // started since the last Update
    std::vector<uint32_t> next_;      // Update's sweep: still running
    std::vector<uint32_t> finished_;  // Update's sweep: cleared, to free after it
    int busy_ = 0;  // Update, Complete or a handle's Complete is running
};

}  // namespace eng
