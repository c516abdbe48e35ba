#pragma once
// A progress bar with a number text: one fill jumps to the new value, the other and the
// texts follow it over a short animation.
#include <string>

#include "platform/Presentation.h"

class VexorSlider : public eng::Behaviour {
public:
    eng::Ref<eng::Image> ImgFillInstant;
    eng::Ref<eng::Image> ImgFillTween;
    eng::Ref<eng::Text> TxtProgress;
    eng::Ref<eng::RichText> TxtTmProgress;
    float Max = 1.f;
    float Curr = 1.f;
    float Duration = 0.4f;
    std::string TxtFormat = "{0}/{1}";

    void Init(float current, float max, float duration = 0.4f, const std::string& txtFormat = "{0}/{1}");
    void SetValue(float value, float duration = 0.4f);
    float DisplayValue() const { return DisplayCurr; }
    std::string TextFor(float current, float max) const;

protected:
    void Awake() override;
    void Update() override;

private:
    void ShowTexts(float current);
    void SetFills(float instant, float tween);
    float DisplayCurr = 1.f;
};
