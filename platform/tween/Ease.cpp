/*
 * Looks up an ease's name in a table indexed by the enum's value, giving "?" when out of range.
 */
#include "platform/tween/Ease.h"

namespace eng {

const char* EaseName(Ease ease) {
    // Must follow the enum's order; an entry left out at the end would compile as a null pointer.
    static constexpr const char* kNames[kEaseCount] = {
        "Linear",
        "InSine", "OutSine", "InOutSine",
        "InQuad", "OutQuad", "InOutQuad",
        "InCubic", "OutCubic", "InOutCubic",
        "InQuart", "OutQuart", "InOutQuart",
        "InQuint", "OutQuint", "InOutQuint",
        "InExpo", "OutExpo", "InOutExpo",
        "InCirc", "OutCirc", "InOutCirc",
        "InBack", "OutBack", "InOutBack",
        "InElastic", "OutElastic", "InOutElastic",
        "InBounce", "OutBounce", "InOutBounce",
    };
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

}  // namespace eng
