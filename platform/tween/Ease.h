#pragma once
// The standard ease curves: each maps the normalised time of a pass, 0 to 1, to the
// normalised progress of the value. Every ease starts at 0 and ends at 1; Back and Elastic
// overshoot in between.
#include <cmath>
#include <cstdint>
#include <numbers>

namespace eng {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

const char* EaseName(Ease ease);

// Defined here so that a tween's step can inline it.
namespace ease_detail {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kBack = 1.70158f;             // about a tenth of overshoot
inline constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot on each half
inline constexpr float kElasticPeriod = 2.f * kPi / 3.f;
inline constexpr float kElasticPeriodInOut = 2.f * kPi / 4.5f;

inline float Pow2(float x) { return std::exp2(x); }

// sin(pi x), for the sine ease and the punches that step every frame: the argument is reduced
// exactly to r = x - k, |r| <= 1/2, with k the nearest integer, and the series is cut where its
// remainder is below a hundredth of a float's step, so it is as close to the true value as the
// library's sine (a float step or two) without a call. It is exact where it shows: 0 at whole
// x, and +-1 at x = +-1/2. Arguments are expected well inside +-2^22, as every step's are.
inline float SinPiNear(float r) {  // |r| <= 1/2
    const float r2 = r * r;
    return r * (3.141592653589793f + r2 * (-5.167712780049969f + r2 * (2.550164039877345f +
                r2 * (-0.5992645293207919f + r2 * (0.08214588661112819f + r2 * (-0.007370430945714348f +
                r2 * 0.00046630280576761234f))))));
}
inline float SinPi(float x) {
    constexpr float kShift = 12582912.f;  // 1.5 * 2^23: adding it rounds away the fraction
    const float k = (x + kShift) - kShift;
    const float s = SinPiNear(x - k);
    return (static_cast<int64_t>(k) & 1) ? -s : s;
}

inline float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Power eases: In is t^k, Out mirrors it, InOut joins a compressed In and Out at 0.5.
inline float IPow(float x, int k) {
    float r = 1.f;
    for (int i = 0; i < k; ++i) r *= x;
    return r;
}
inline float InPow(float t, int k) { return IPow(t, k); }
inline float OutPow(float t, int k) { return 1.f - IPow(1.f - t, k); }
inline float InOutPow(float t, int k) {
    return t < 0.5f ? IPow(2.f, k - 1) * IPow(t, k) : 1.f - IPow(-2.f * t + 2.f, k) / 2.f;
}

}  // namespace ease_detail

inline float EaseValue(Ease ease, float t) {
    using namespace ease_detail;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine: return std::sin(t * kPi / 2.f);
        case Ease::InOutSine: return 0.5f + 0.5f * SinPi(t - 0.5f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InExpo: return t <= 0.f ? 0.f : Pow2(10.f * t - 10.f);
        case Ease::OutExpo: return t >= 1.f ? 1.f : 1.f - Pow2(-10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return t < 0.5f ? Pow2(20.f * t - 10.f) / 2.f : (2.f - Pow2(-20.f * t + 10.f)) / 2.f;
        case Ease::InCirc: return 1.f - std::sqrt(std::fmax(0.f, 1.f - t * t));
        case Ease::OutCirc: return std::sqrt(std::fmax(0.f, 1.f - (t - 1.f) * (t - 1.f)));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(std::fmax(0.f, 1.f - 4.f * t * t))) / 2.f
                            : (std::sqrt(std::fmax(0.f, 1.f - (2.f - 2.f * t) * (2.f - 2.f * t))) + 1.f) / 2.f;
        case Ease::InBack: return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float c = kBackInOut;
            if (t < 0.5f) {
                const float u = 2.f * t;
                return u * u * ((c + 1.f) * u - c) / 2.f;
            }
            const float u = 2.f * t - 2.f;
            return (u * u * ((c + 1.f) * u + c) + 2.f) / 2.f;
        }
        case Ease::InElastic:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return -Pow2(10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * kElasticPeriod);
        case Ease::OutElastic:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return Pow2(-10.f * t) * std::sin((10.f * t - 0.75f) * kElasticPeriod) + 1.f;
        case Ease::InOutElastic:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return t < 0.5f
                       ? -(Pow2(20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * kElasticPeriodInOut)) / 2.f
                       : Pow2(-20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * kElasticPeriodInOut) / 2.f + 1.f;
        case Ease::InBounce: return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    return t;
}

// The eases tweens use most, computed in place; the others through EaseValue. For t in
// [0, 1], as every step's is; the values are EaseValue's to the bit.
[[gnu::always_inline]] inline float InlineEase(Ease ease, float t) {
    switch (ease) {
        case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutCubic: {
            const float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::InOutSine: return 0.5f + 0.5f * ease_detail::SinPiNear(t - 0.5f);
        default: return EaseValue(ease, t);
    }
}

}  // namespace eng
