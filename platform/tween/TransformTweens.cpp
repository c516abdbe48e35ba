/*
 * Packs each request into a TransformMotion and passes it with the duration to
 * TweenManager::StartMotion, which copies it into a slot and returns the handle. Nothing here
 * reads or moves the transform; that happens when the manager begins and steps the tween. Callers
 * add only the fields their kind needs, with counts and amounts already limited. A null target
 * needs no check here, as StartMotion answers it with an inert handle.
 */
#include "platform/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Fields not set here keep TransformMotion's defaults until a caller overwrites them. The meaning
// of end depends on the kind: a target value, a punch vector or a shake strength.
TransformMotion Motion(MotionKind kind, Transform* t, glm::vec3 end) {
    TransformMotion m;
    m.kind = kind;
    m.target = t;
    m.end = end;
    return m;
}

// Oscillations (or shake segments) over the whole tween for a rate per second.
int Cycles(int perSecond, float duration, int atLeast) {
    // A zero, negative, infinite or NaN duration counts as 0, which makes the result atLeast.
    const float d = std::isfinite(duration) && duration > 0.f ? duration : 0.f;
    const float n = std::round(static_cast<float>(std::max(perSecond, 0)) * d);
    // Capped before the cast, since converting a float beyond int's range is undefined. A rate of
    // 10 over 0.32 s gives 3.2, so 3; over 0.04 s it rounds to 0 and atLeast applies.
    return std::max(atLeast, static_cast<int>(std::min(n, 1e6f)));
}

}  // namespace

Tween LocalMove(TweenManager& tweens, Transform* t, glm::vec3 to, float duration) {
    return tweens.StartMotion(Motion(MotionKind::LocalMove, t, to), duration);
}

Tween Move(TweenManager& tweens, Transform* t, glm::vec3 to, float duration) {
    return tweens.StartMotion(Motion(MotionKind::Move, t, to), duration);
}

Tween LocalMoveAxis(TweenManager& tweens, Transform* t, Axis axis, float to, float duration) {
    // The coordinate travels in end.x whatever the axis: a move along Z to 5 is stored as (5, 0,
    // 0).
    TransformMotion m = Motion(MotionKind::LocalMoveAxis, t, glm::vec3(to, 0.f, 0.f));
    m.axis = axis;
    return tweens.StartMotion(m, duration);
}

Tween LocalJump(TweenManager& tweens, Transform* t, glm::vec3 to, float jumpPower, int jumps, float duration) {
    TransformMotion m = Motion(MotionKind::LocalJump, t, to);
    m.jumpPower = jumpPower;
    m.count = std::max(1, jumps);
    return tweens.StartMotion(m, duration);
}

Tween LocalRotate(TweenManager& tweens, Transform* t, glm::vec3 euler, float duration, RotateMode mode) {
    TransformMotion m = Motion(MotionKind::LocalRotate, t, euler);
    m.rotateMode = mode;
    return tweens.StartMotion(m, duration);
}

Tween Rotate(TweenManager& tweens, Transform* t, glm::vec3 euler, float duration, RotateMode mode) {
    TransformMotion m = Motion(MotionKind::Rotate, t, euler);
    m.rotateMode = mode;
    return tweens.StartMotion(m, duration);
}

Tween ScaleTo(TweenManager& tweens, Transform* t, glm::vec3 scale, float duration) {
    return tweens.StartMotion(Motion(MotionKind::Scale, t, scale), duration);
}

Tween PunchPosition(TweenManager& tweens, Transform* t, glm::vec3 punch, float duration, int vibrato,
                    float elasticity) {
    TransformMotion m = Motion(MotionKind::PunchPosition, t, punch);
    m.count = Cycles(vibrato, duration, 1);
    m.amount = std::clamp(elasticity, 0.f, 1.f);
    return tweens.StartMotion(m, duration);
}

Tween PunchScale(TweenManager& tweens, Transform* t, glm::vec3 punch, float duration, int vibrato,
                 float elasticity) {
    TransformMotion m = Motion(MotionKind::PunchScale, t, punch);
    m.count = Cycles(vibrato, duration, 1);
    m.amount = std::clamp(elasticity, 0.f, 1.f);
    return tweens.StartMotion(m, duration);
}

namespace {
Tween Shake(TweenManager& tweens, MotionKind kind, Transform* t, float duration, glm::vec3 strength, int vibrato,
            float randomness, bool fadeOut, uint32_t seed) {
    TransformMotion m = Motion(kind, t, strength);
    m.count = Cycles(vibrato, duration, 2);
    // In degrees here, while the punches use the same field for an elasticity from 0 to 1.
    m.amount = std::clamp(randomness, 0.f, 180.f);
    m.fadeOut = fadeOut;
    m.seed = seed;
    return tweens.StartMotion(m, duration);
}
}  // namespace

Tween ShakeRotation(TweenManager& tweens, Transform* t, float duration, glm::vec3 strength, int vibrato,
                    float randomness, bool fadeOut, uint32_t seed) {
    return Shake(tweens, MotionKind::ShakeRotation, t, duration, strength, vibrato, randomness, fadeOut, seed);
}

Tween ShakeScale(TweenManager& tweens, Transform* t, float duration, glm::vec3 strength, int vibrato,
                 float randomness, bool fadeOut, uint32_t seed) {
    return Shake(tweens, MotionKind::ShakeScale, t, duration, strength, vibrato, randomness, fadeOut, seed);
}

}  // namespace eng
