#pragma once
// A handle to one tween of a TweenManager: a slot number and the slot's generation. Once
// the tween has finished (completed or killed) the handle is inert: every setter does
// nothing and every query answers "not active", even after the slot has been reused.
// Handles are small values; copy them freely, but do not use one after its manager is gone.
//
//   Tweens().ToFloat(getter, setter, 1.f, 0.5f).SetId("Fade").SetEase(Ease::InOutSine)
//       .SetLoops(2, LoopType::Yoyo).SetDelay(0.2f).OnComplete([this] { Done(); });
#include <cstdint>
#include <utility>

#include "platform/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/InplaceFunction.h"
#include "platform/tween/TweenId.h"

namespace eng {

class AnimationCurve;
class TweenManager;

// How passes follow each other when a tween loops. Restart: every pass runs from the start
// to the end. Yoyo: passes alternate forwards and backwards. Incremental: every pass starts
// where the previous one ended and moves by the same change again.
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// How a rotate tween reaches its Euler angles. Fast: the shortest way to the target
// orientation (never more than half a turn). FastBeyond360: each Euler angle moves from its
// current value to the given one, so (0, 0, 720) spins twice. WorldAxisAdd and
// LocalAxisAdd: the given angles are added to the current orientation about the world
// (parent) axes or about the object's own axes, full turns included.
enum class RotateMode : uint8_t { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

// Completion steps keep up to 64 bytes of captures in place.
using TweenCallback = InplaceFunction<void(), 64>;

class Tween {
public:
    Tween() = default;

    // Setters return the handle for chaining. All of them may be called from inside
    // completion steps and setters of other tweens.
    Tween SetId(const TweenId& id) const;
    Tween SetEase(Ease ease) const;
    Tween SetEase(const AnimationCurve& curve) const;
    // loops: number of passes, 1 plays once; -1 (any negative) repeats for ever; 0 counts as 1.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // Seconds to wait before the first step; only effective before the tween has started.
    Tween SetDelay(float seconds) const;
    // The tween is killed silently (no completion step) once this object is destroyed.
    Tween SetLink(Ref<Object> target) const;
    Tween SetUnscaledTime(bool unscaled = true) const;
    // Runs once after the last pass, or at Complete; never when killed. Replaces any
    // earlier completion step.
    template <class F>
    Tween OnComplete(F&& step) const {
        return SetOnComplete(TweenCallback(std::forward<F>(step)));
    }
    Tween SetOnComplete(TweenCallback step) const;

    // Started and not finished, also while waiting out its delay.
    bool IsActive() const;
    // Active and past its delay.
    bool IsPlaying() const;
    void Kill() const;
    void Complete() const;

    TweenManager* manager() const { return manager_; }

private:
    friend class TweenManager;
    Tween(TweenManager* manager, uint32_t slot, uint32_t generation)
        : manager_(manager), slot_(slot), generation_(generation) {}

    TweenManager* manager_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace eng
