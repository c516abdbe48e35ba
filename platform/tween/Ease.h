#pragma once
// The standard ease curves: each maps the normalised time of a pass, 0 to 1, to the
// normalised progress of the value. Every ease starts at 0 and ends at 1; Back and Elastic
// overshoot in between.
#include <cstdint>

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

float EaseValue(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace eng
