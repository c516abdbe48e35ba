#pragma once
// A curve of keyframes (time, value, incoming and outgoing slope) evaluated as a cubic
// Hermite spline between neighbouring keys, held flat before the first and after the last
// key. Used as a tween's ease in place of a standard one, evaluated at the pass's
// normalised time (0 to 1), so designer curves are drawn over that range.
//
// Copies share their keys (copy-on-write), so handing a curve to a tween never allocates.
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace eng {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;   // slope arriving at this key
    float outTangent = 0.f;  // slope leaving this key
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; a key whose time or value is not a finite number is refused
    // with std::invalid_argument naming its index. An infinite tangent is allowed and
    // means a step: the segment holds the left key's value.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line between two keys and a smooth S between two keys (flat ends).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Inserts after any keys at the same time; returns the key's index.
    int AddKey(Keyframe key);

    float Evaluate(float time) const;

    int length() const { return keys_ ? static_cast<int>(keys_->size()) : 0; }
    bool empty() const { return length() == 0; }
    std::span<const Keyframe> keys() const {
        return keys_ ? std::span<const Keyframe>(*keys_) : std::span<const Keyframe>();
    }

private:
    std::shared_ptr<const std::vector<Keyframe>> keys_;
};

}  // namespace eng
