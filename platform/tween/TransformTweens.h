#pragma once
// Tweens of a transform. Each is linked to its transform: once the transform is destroyed
// the tween dies silently and never touches it. A null or destroyed transform yields an
// inert handle. The start pose is read at the first step (after any delay).
//
// Every function comes twice: with an explicit manager first, and without one, using the
// manager of the transform's world.
//
//   LocalJump(player, target, 1.f, 1, 0.15f).SetId("PlayerJump").OnComplete([this] { Land(); });
//   PunchScale(tile, glm::vec3(0.2f), 0.3f).SetId(key);
//   ShakeRotation(box, 2.f, glm::vec3(20.f), 10, 90.f, true, world.random().NextU32()).SetEase(Ease::Linear);
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/tween/TransformMotion.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace eng {

// Moves of the local position, of the world position and of one local axis (the others
// are left as they are at each step).
Tween LocalMove(TweenManager& tweens, Transform* t, glm::vec3 to, float duration);
Tween Move(TweenManager& tweens, Transform* t, glm::vec3 to, float duration);
Tween LocalMoveAxis(TweenManager& tweens, Transform* t, Axis axis, float to, float duration);
inline Tween LocalMoveZ(TweenManager& tweens, Transform* t, float z, float duration) {
    return LocalMoveAxis(tweens, t, Axis::Z, z, duration);
}

// A hop of the local position to `to`: x and z move straight, y follows `jumps` parabolic
// arcs, each rising `jumpPower` above the straight line at its peak; ends exactly at `to`.
// Fewer than one jump counts as one.
Tween LocalJump(TweenManager& tweens, Transform* t, glm::vec3 to, float jumpPower, int jumps, float duration);

// Rotations to Euler angles in degrees (applied z, x, then y), of the local rotation and
// of the world rotation.
Tween LocalRotate(TweenManager& tweens, Transform* t, glm::vec3 euler, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween Rotate(TweenManager& tweens, Transform* t, glm::vec3 euler, float duration,
             RotateMode mode = RotateMode::Fast);

// The local scale to a vector, or to the same value on all axes.
Tween ScaleTo(TweenManager& tweens, Transform* t, glm::vec3 scale, float duration);
inline Tween ScaleTo(TweenManager& tweens, Transform* t, float scale, float duration) {
    return ScaleTo(tweens, t, glm::vec3(scale), duration);
}

// Punches: the local position or scale is thrown by `punch` and swings back around its
// start, dying away, to end exactly at the start. vibrato: oscillations per second (at least
// one in all); elasticity 0 to 1: how far the swing passes the start on the side away from
// the punch (0 never passes it, 1 as far as the punch itself).
Tween PunchPosition(TweenManager& tweens, Transform* t, glm::vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.f);
Tween PunchScale(TweenManager& tweens, Transform* t, glm::vec3 punch, float duration, int vibrato = 10,
                 float elasticity = 1.f);

// Shakes of the local rotation (strength in degrees per Euler axis) and of the local
// scale: the value jumps between random offsets, each roughly opposite the last and turned
// by up to `randomness` degrees (0 to 180), `vibrato` times per second (at least twice),
// shrinking to nothing over the duration with fadeOut, and ends exactly at the start. The
// path depends only on `seed`: draw it from the world's Random for variety.
Tween ShakeRotation(TweenManager& tweens, Transform* t, float duration, glm::vec3 strength, int vibrato,
                    float randomness, bool fadeOut, uint32_t seed);
Tween ShakeScale(TweenManager& tweens, Transform* t, float duration, glm::vec3 strength, int vibrato,
                 float randomness, bool fadeOut, uint32_t seed);
inline Tween ShakeRotation(TweenManager& tweens, Transform* t, float duration, float strength, int vibrato,
                           float randomness, bool fadeOut, uint32_t seed) {
    return ShakeRotation(tweens, t, duration, glm::vec3(strength), vibrato, randomness, fadeOut, seed);
}
inline Tween ShakeScale(TweenManager& tweens, Transform* t, float duration, float strength, int vibrato,
                        float randomness, bool fadeOut, uint32_t seed) {
    return ShakeScale(tweens, t, duration, glm::vec3(strength), vibrato, randomness, fadeOut, seed);
}

// ---- on the transform's own world -------------------------------------------------------

// The manager of the world the transform belongs to (the current world for a transform
// without an object).
inline TweenManager& TweensOf(const Transform* t) {
    return t && t->gameObject() ? t->gameObject()->world().tweens() : Tweens();
}

inline Tween LocalMove(Transform* t, glm::vec3 to, float duration) {
    return LocalMove(TweensOf(t), t, to, duration);
}
inline Tween Move(Transform* t, glm::vec3 to, float duration) { return Move(TweensOf(t), t, to, duration); }
inline Tween LocalMoveAxis(Transform* t, Axis axis, float to, float duration) {
    return LocalMoveAxis(TweensOf(t), t, axis, to, duration);
}
inline Tween LocalMoveZ(Transform* t, float z, float duration) {
    return LocalMoveAxis(TweensOf(t), t, Axis::Z, z, duration);
}
inline Tween LocalJump(Transform* t, glm::vec3 to, float jumpPower, int jumps, float duration) {
    return LocalJump(TweensOf(t), t, to, jumpPower, jumps, duration);
}
inline Tween LocalRotate(Transform* t, glm::vec3 euler, float duration, RotateMode mode = RotateMode::Fast) {
    return LocalRotate(TweensOf(t), t, euler, duration, mode);
}
inline Tween Rotate(Transform* t, glm::vec3 euler, float duration, RotateMode mode = RotateMode::Fast) {
    return Rotate(TweensOf(t), t, euler, duration, mode);
}
inline Tween ScaleTo(Transform* t, glm::vec3 scale, float duration) {
    return ScaleTo(TweensOf(t), t, scale, duration);
}
inline Tween ScaleTo(Transform* t, float scale, float duration) {
    return ScaleTo(TweensOf(t), t, glm::vec3(scale), duration);
}
inline Tween PunchPosition(Transform* t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f) {
    return PunchPosition(TweensOf(t), t, punch, duration, vibrato, elasticity);
}
inline Tween PunchScale(Transform* t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f) {
    return PunchScale(TweensOf(t), t, punch, duration, vibrato, elasticity);
}
inline Tween ShakeRotation(Transform* t, float duration, glm::vec3 strength, int vibrato, float randomness,
                           bool fadeOut, uint32_t seed) {
    return ShakeRotation(TweensOf(t), t, duration, strength, vibrato, randomness, fadeOut, seed);
}
inline Tween ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut, uint32_t seed) {
    return ShakeRotation(TweensOf(t), t, duration, glm::vec3(strength), vibrato, randomness, fadeOut, seed);
}
inline Tween ShakeScale(Transform* t, float duration, glm::vec3 strength, int vibrato, float randomness,
                        bool fadeOut, uint32_t seed) {
    return ShakeScale(TweensOf(t), t, duration, strength, vibrato, randomness, fadeOut, seed);
}
inline Tween ShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut,
                        uint32_t seed) {
    return ShakeScale(TweensOf(t), t, duration, glm::vec3(strength), vibrato, randomness, fadeOut, seed);
}

}  // namespace eng
