/*
 * Builds and evaluates curves over a shared, immutable vector of keys. Keys are checked and put in
 * time order before that vector is published, so Evaluate can binary search it without checking
 * again. Adding a key replaces the vector instead of changing it, which leaves copies of the curve
 * as they were.
 */
#include "platform/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace eng {

namespace {

void CheckKey(const Keyframe& k, size_t index) {
    if (!std::isfinite(k.time))
        throw std::invalid_argument("AnimationCurve: key " + std::to_string(index) +
                                    " has a time that is not a finite number");
    if (!std::isfinite(k.value))
        throw std::invalid_argument("AnimationCurve: key " + std::to_string(index) +
                                    " has a value that is not a finite number");
    // Only NaN is refused, since Evaluate reads an infinite tangent as a step.
    if (std::isnan(k.inTangent) || std::isnan(k.outTangent))
        throw std::invalid_argument("AnimationCurve: key " + std::to_string(index) +
                                    " has a tangent that is not a number");
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (size_t i = 0; i < keys.size(); ++i) CheckKey(keys[i], i);
    // Stable, so keys at the same time keep the order given; the last of them starts the next
    // segment.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // An empty list leaves keys_ null, so a non-null pointer guarantees that front() and back()
    // exist.
    if (!keys.empty()) keys_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}};
}

int AnimationCurve::AddKey(Keyframe key) {
    // The index named in an error is the current key count, not the sorted position.
    CheckKey(key, static_cast<size_t>(length()));
    std::vector<Keyframe> keys = keys_ ? *keys_ : std::vector<Keyframe>();
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const int index = static_cast<int>(at - keys.begin());
    keys.insert(at, key);
    keys_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
    return index;
}

float AnimationCurve::Evaluate(float time) const {
    if (!keys_) return 0.f;
    const std::vector<Keyframe>& k = *keys_;
    // Written as a negation so that a NaN time also returns the first value.
    if (!(time > k.front().time)) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    // Time is now strictly between the first and last keys, so right has a key before it and is
    // never end().
    const auto right = std::upper_bound(k.begin(), k.end(), time,
                                        [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& b = *right;
    const Keyframe& a = *(right - 1);
    const float span = b.time - a.time;
    if (!(span > 0.f)) return b.value;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    const float h10 = s3 - 2.f * s2 + s;
    const float h01 = -2.f * s3 + 3.f * s2;
    const float h11 = s3 - s2;
    // Slopes are per unit of time while s runs 0 to 1, hence the factor span. Flat keys (0, 0) and
    // (2, 10) at time 1 give s = 0.5, h01 = 0.5 and a result of 5.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace eng
