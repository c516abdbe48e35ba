/*
 * Steps a transform through a tween's motion: moves, scales, jumps, rotations, punches and shakes.
 * Begin captures the start pose, and the Apply path then works out each pose from that start, the
 * cycle and the eased progress, so rounding does not build up from step to step. Apply handles the
 * common kinds and hands the rest to ApplyOther, while ApplyEnd writes the resting pose. Begin has
 * to succeed first, because startVec defaults to zero and a scale applied without it would start
 * from nothing. Shake paths are recomputed from the seed at each step instead of being stored.
 */
#include "platform/tween/TransformMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/BitHash.h"

namespace eng {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

[[gnu::always_inline]] inline glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, int cycle, float e) {
    // The first cycle lands exactly on b, which a + (b - a) can miss by rounding. Later cycles
    // carry on past b by whole strides: a = 2, b = 5, cycle = 2, e = 0.5 gives 2 + 3 * 2.5 = 9.5.
    if (cycle == 0) return MotionLerp(a, b, e);
    return a + (b - a) * (static_cast<float>(cycle) + e);
}

float Lerp(float a, float b, int cycle, float e) {
    if (cycle == 0) return a * (1.f - e) + b * e;
    return a + (b - a) * (static_cast<float>(cycle) + e);
}

// Height of the jump arc above the straight line, 0 at every landing and 1 at each peak.
float JumpArc(float e, int jumps) {
    const float x = e * static_cast<float>(jumps);
    // Subtracting the floor keeps the phase within one hop even when an ease takes e below 0. With
    // 2 jumps, e = 0.25 gives phase 0.5 and height 1, and e = 0.5 gives phase 0, a landing.
    const float phase = x - std::floor(x);
    return 4.f * phase * (1.f - phase);
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float e) {
    // The exact ends skip the rounding of slerp and normalize.
    if (e == 0.f) return a;
    if (e == 1.f) return b;
    return glm::normalize(glm::slerp(a, b, e));
}

// The rotation `delta` applied `times` times, as one rotation about its axis.
glm::quat Repeat(glm::quat delta, int times) {
    // q and -q are the same rotation; a non-negative w picks the one of at most 180 degrees, so
    // repeats go the short way round.
    if (delta.w < 0.f) delta = -delta;
    const float angle = glm::angle(delta);
    // A rotation this small has no dependable axis. The negated test also turns a NaN angle into
    // the identity.
    if (!(angle > 1e-6f)) return glm::quat(1.f, 0.f, 0.f, 0.f);
    return glm::angleAxis(angle * static_cast<float>(times), glm::axis(delta));
}

uint32_t Hash(uint32_t seed, uint32_t n) { return MixBits(seed * 0x9E3779B9u + n * 0x85EBCA6Bu + 0x632BE5ABu); }

// Keeps the top 24 bits, which a float holds exactly, so the result is in [0, 1) and never rounds
// up to 1.
float Unit(uint32_t seed, uint32_t n) { return static_cast<float>(Hash(seed, n) >> 8) * (1.f / 16777216.f); }

glm::vec3 RandomDirection(uint32_t seed, uint32_t n) {
    // A uniform height and a uniform angle around it spread directions evenly over the sphere.
    // Each n uses draws 2n and 2n + 1, so neighbouring directions share none.
    const float z = 2.f * Unit(seed, 2 * n) - 1.f;
    const float phi = kTwoPi * Unit(seed, 2 * n + 1);
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// Keeps only the axes the shake has strength on, so a one-axis shake swings fully on it.
glm::vec3 OnStrengthAxes(glm::vec3 d, glm::vec3 strength) {
    const glm::vec3 mask(strength.x != 0.f ? 1.f : 0.f, strength.y != 0.f ? 1.f : 0.f,
                         strength.z != 0.f ? 1.f : 0.f);
    glm::vec3 m = d * mask;
    const float len = glm::length(m);
    // Stretches what is left back to unit length: (0.6, 0, 0.8) with strength on z only becomes
    // (0, 0, 1). If almost nothing is left, the first axis with strength is used.
    if (len > 1e-4f) return m / len;
    return mask.x != 0.f ? glm::vec3(1, 0, 0) : mask.y != 0.f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
}

// Waypoint k of a shake: each one roughly opposite the previous, turned away from the
// first direction by up to `randomness` degrees, shrinking towards the end with fade-out.
glm::vec3 ShakeWaypoint(glm::vec3 strength, int k, int segments, float randomness, bool fadeOut,
                        uint32_t seed) {
    const glm::vec3 first = RandomDirection(seed, 0);
    glm::vec3 d = first;
    if (randomness > 0.f) {
        // Odd numbers only, since 0 is the draw of the first direction.
        const uint32_t n = 2u * static_cast<uint32_t>(k) + 1u;
        glm::vec3 axis = glm::cross(first, RandomDirection(seed, n));
        // The cross product vanishes when the two directions are parallel. The y axis stands in,
        // and x does if the first direction itself lies along y.
        if (glm::length(axis) < 1e-4f) axis = glm::cross(first, glm::vec3(0, 1, 0));
        if (glm::length(axis) < 1e-4f) axis = glm::vec3(1, 0, 0);
        const float angle = glm::radians(randomness) * Unit(seed, 1000003u + n);
        d = glm::angleAxis(angle, glm::normalize(axis)) * first;
    }
    d = OnStrengthAxes(d, strength);
    if (k % 2 == 1) d = -d;
    // With 10 segments, waypoint 0 has full strength and waypoint 8, the last one used, has 1/9.
    // The divisor needs at least 2 segments, which ShakeOffset ensures.
    const float fade = fadeOut ? 1.f - static_cast<float>(k) / static_cast<float>(segments - 1) : 1.f;
    return strength * d * fade;
}

}  // namespace

glm::vec3 ShakeOffset(glm::vec3 strength, float e, int segments, float randomness, bool fadeOut,
                      uint32_t seed) {
    segments = std::max(2, segments);
    randomness = std::clamp(randomness, 0.f, 180.f);
    e = std::clamp(e, 0.f, 1.f);
    const float s = e * static_cast<float>(segments);
    // At e = 1, s equals segments; the cap keeps the last segment with local = 1, giving zero.
    // With 10 segments, e = 0.25 lies halfway between waypoints 1 and 2.
    const int seg = std::min(static_cast<int>(s), segments - 1);
    const float local = s - static_cast<float>(seg);
    // The path starts and ends at zero; the last segment returns from the last waypoint.
    const glm::vec3 a = seg == 0 ? glm::vec3(0.f)
                                 : ShakeWaypoint(strength, seg - 1, segments, randomness, fadeOut, seed);
    const glm::vec3 b = seg == segments - 1 ? glm::vec3(0.f)
                                            : ShakeWaypoint(strength, seg, segments, randomness, fadeOut, seed);
    return a * (1.f - local) + b * local;
}

bool TransformMotion::Begin() {
    Transform* t = target.get();
    if (!t) return false;
    switch (kind) {
        case MotionKind::LocalMove:
        case MotionKind::LocalJump:
        case MotionKind::PunchPosition: startVec = t->localPosition(); break;
        case MotionKind::Move: startVec = t->position(); break;
        // The start goes in x whatever the axis, to match end.x.
        case MotionKind::LocalMoveAxis: startVec = glm::vec3(t->localPosition()[static_cast<int>(axis)], 0.f, 0.f); break;
        case MotionKind::Scale:
        case MotionKind::PunchScale:
        case MotionKind::ShakeScale: startVec = t->localScale(); break;
        case MotionKind::LocalRotate:
        case MotionKind::Rotate:
            startRot = kind == MotionKind::LocalRotate ? t->localRotation() : t->rotation();
            // Both forms are kept because the modes differ: Fast blends quaternions, FastBeyond360
            // blends Euler angles.
            startVec = QuatToEuler(startRot);
            endRot = EulerToQuat(end);
            break;
        case MotionKind::ShakeRotation: startRot = t->localRotation(); break;
    }
    return true;
}

// The moves, scales and punches most tweens are, with the rest kept out of line so that
// these pay for no more registers than they use.
bool TransformMotion::Apply(int cycle, float e) const {
    Transform* t = target.get();
    if (!t) return false;
    switch (kind) {
        case MotionKind::LocalMove: t->setLocalPosition(Lerp(startVec, end, cycle, e)); break;
        case MotionKind::Move: t->setPosition(Lerp(startVec, end, cycle, e)); break;
        case MotionKind::Scale: t->setLocalScale(Lerp(startVec, end, cycle, e)); break;
        case MotionKind::PunchPosition: t->setLocalPosition(startVec + PunchOffset(end, e, count, amount)); break;
        case MotionKind::PunchScale: t->setLocalScale(startVec + PunchOffset(end, e, count, amount)); break;
        default: ApplyOther(*t, cycle, e); break;
    }
    return true;
}

void TransformMotion::ApplyOther(Transform& transform, int cycle, float e) const {
    Transform* t = &transform;
    switch (kind) {
        case MotionKind::LocalMoveAxis: {
            // Reads the current position at each step, so changes made elsewhere to the other two
            // axes survive.
            glm::vec3 p = t->localPosition();
            p[static_cast<int>(axis)] = Lerp(startVec.x, end.x, cycle, e);
            t->setLocalPosition(p);
            break;
        }
        case MotionKind::LocalJump: {
            glm::vec3 p = Lerp(startVec, end, cycle, e);
            p.y += jumpPower * JumpArc(e, count);
            t->setLocalPosition(p);
            break;
        }
        case MotionKind::LocalRotate:
        case MotionKind::Rotate: {
            const bool local = kind == MotionKind::LocalRotate;
            glm::quat q;
            switch (rotateMode) {
                case RotateMode::Fast:
                    q = Slerp(startRot, endRot, e);
                    // The whole-cycle turn multiplies on the left because endRot *
                    // inverse(startRot) takes startRot to endRot, so each cycle begins where the
                    // last ended. From 0 to 90 degrees, cycle 2 at e = 0.5 gives 45 + 180 = 225.
                    if (cycle != 0) q = Repeat(endRot * glm::inverse(startRot), cycle) * q;
                    break;
                // Blending the angles as plain numbers keeps whole turns, so 0 to 720 spins twice.
                case RotateMode::FastBeyond360: q = EulerToQuat(Lerp(startVec, end, cycle, e)); break;
                case RotateMode::WorldAxisAdd: {
                    // Here end is an amount to add, not a target: 90 degrees in cycle 1 at e = 0.5
                    // adds 135.
                    const glm::quat add = EulerToQuat(end * (static_cast<float>(cycle) + e));
                    if (local && t->parent()) {
                        const glm::quat p = t->parent()->rotation();
                        // Solves p * q = add * p * startRot, which expresses the world-axis turn
                        // in the parent's space. The parent's rotation is read at each step, so a
                        // turning parent is followed.
                        q = glm::inverse(p) * add * p * startRot;
                    } else {
                        q = add * startRot;
                    }
                    break;
                }
                case RotateMode::LocalAxisAdd:
                    // Multiplying on the right turns about the object's own starting axes.
                    q = startRot * EulerToQuat(end * (static_cast<float>(cycle) + e));
                    break;
            }
            if (local) {
                t->setLocalRotation(q);
            } else {
                t->setRotation(q);
            }
            break;
        }
        case MotionKind::ShakeRotation:
            t->setLocalRotation(startRot * EulerToQuat(ShakeOffset(end, e, count, amount, fadeOut, seed)));
            break;
        case MotionKind::ShakeScale:
            t->setLocalScale(startVec + ShakeOffset(end, e, count, amount, fadeOut, seed));
            break;
        case MotionKind::LocalMove:
        case MotionKind::Move:
        case MotionKind::Scale:
        case MotionKind::PunchPosition:
        case MotionKind::PunchScale: break;  // applied by Apply
    }
}

bool TransformMotion::ApplyEnd(int cycle, float e) const {
    Transform* t = target.get();
    if (!t) return false;
    switch (kind) {
        // Writes the captured start itself, with no offset arithmetic, so repeated punches leave
        // no drift.
        case MotionKind::PunchPosition: t->setLocalPosition(startVec); return true;
        case MotionKind::PunchScale:
        case MotionKind::ShakeScale: t->setLocalScale(startVec); return true;
        case MotionKind::ShakeRotation: t->setLocalRotation(startRot); return true;
        default: return Apply(cycle, e);
    }
}

}  // namespace eng
