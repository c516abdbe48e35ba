#pragma once
// Placeholder until the tweening library lands.
namespace eng {
class TweenManager {
public:
    void Update(float scaledDt, float unscaledDt) { (void)scaledDt; (void)unscaledDt; }
};
}  // namespace eng
