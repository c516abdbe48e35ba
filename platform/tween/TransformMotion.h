#pragma once
// What a transform tween does to its transform, kept inside the tween's slot. Built by the
// functions of TransformTweens.h; the manager calls Begin at the first step (after the
// delay), Apply at each step and ApplyEnd when the tween completes. The transform is held
// through a checked handle: once it is destroyed these return false and touch nothing.
#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Object.h"
#include "platform/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace eng {

enum class Axis : uint8_t { X, Y, Z };

enum class MotionKind : uint8_t {
    LocalMove,
    Move,
    LocalMoveAxis,
    Scale,
    LocalJump,
    LocalRotate,
    Rotate,
    PunchPosition,
    PunchScale,
    ShakeRotation,
    ShakeScale,
};

// A move's pose at eased progress e of its first cycle. The two-product form lands exactly on
// a at e = 0 and on b at e = 1.
[[gnu::always_inline]] inline glm::vec3 MotionLerp(glm::vec3 a, glm::vec3 b, float e) {
    return a * (1.f - e) + b * e;
}

struct TransformMotion {
    MotionKind kind = MotionKind::LocalMove;
    RotateMode rotateMode = RotateMode::Fast;
    Axis axis = Axis::X;
    bool fadeOut = true;
    Ref<Transform> target;
    // Move, scale and jump target; Euler angles of a rotation; punch vector; shake strength.
    // A move of one axis keeps its target in x.
    glm::vec3 end{0.f};
    float jumpPower = 0.f;
    float amount = 0.f;  // punch elasticity, 0 to 1; shake randomness in degrees, 0 to 180
    int count = 0;       // jumps; oscillations of a punch; segments of a shake
    uint32_t seed = 0;   // shake directions
    // Captured by Begin.
    glm::vec3 startVec{0.f};
    glm::quat startRot{1.f, 0.f, 0.f, 0.f};
    glm::quat endRot{1.f, 0.f, 0.f, 0.f};

    bool Begin();
    // cycle: passes completed before this one when looping incrementally, else 0;
    // e: eased progress of the pass.
    bool Apply(int cycle, float e) const;
    // Apply in a first cycle, with the local moves most tweens are (the tiles' idle bobs among
    // them) done in place.
    bool ApplyFirstCycle(float e) const {
        if (kind != MotionKind::LocalMove) return Apply(0, e);
        Transform* t = target.get();
        if (!t) return false;
        t->setLocalPosition(MotionLerp(startVec, end, e));
        return true;
    }
    // The final pose: punches and shakes return exactly to the start; the others are
    // Apply at the exact end progress.
    bool ApplyEnd(int cycle, float e) const;

private:
    [[gnu::noinline]] void ApplyOther(Transform& t, int cycle, float e) const;
};

// Offsets of the oscillating motions at eased progress e, exposed for their tests. Both are
// zero at e = 0 and at e = 1. The punch's is inline, as punches step every frame.
inline glm::vec3 PunchOffset(glm::vec3 punch, float e, int oscillations, float elasticity) {
    e = std::clamp(e, 0.f, 1.f);
    if (e >= 1.f) return glm::vec3(0.f);
    float wave = ease_detail::SinPi(2.f * static_cast<float>(std::max(1, oscillations)) * e);
    if (wave < 0.f) wave *= std::clamp(elasticity, 0.f, 1.f);
    return punch * ((1.f - e) * wave);
}
glm::vec3 ShakeOffset(glm::vec3 strength, float e, int segments, float randomnessDegrees, bool fadeOut,
                      uint32_t seed);

}  // namespace eng
