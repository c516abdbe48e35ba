/*
 * Drives a progress bar from two numbers: Curr, the value last set, and DisplayCurr, the value
 * shown. SetValue moves the instant fill at once and starts a tween that carries DisplayCurr
 * towards Curr, while Update copies DisplayCurr into the texts and the second fill. Init sets both
 * numbers together, so nothing animates.
 */
#include "library/VexorSlider.h"

#include <cmath>

#include "library/GameUtility.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/TweenManager.h"

namespace {
// Nearest integer, halves to the even neighbour.
int RoundHalfEven(float v) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const float r = std::nearbyint(v);
    return static_cast<int>(r);
}
void Replace(std::string& text, const char* token, const std::string& with) {
    // The search resumes after the inserted text, so a replacement is not scanned again. The 3
    // below is the token's length: tokens must have three characters.
    for (size_t p = text.find(token); p != std::string::npos; p = text.find(token, p + with.size()))
        text.replace(p, 3, with);
}
}  // namespace

std::string VexorSlider::TextFor(float current, float max) const {
    std::string text = TxtFormat;
    Replace(text, "{0}", GameUtility::GetCommaThreeDigits(RoundHalfEven(current)));
    Replace(text, "{1}", GameUtility::GetCommaThreeDigits(RoundHalfEven(max)));
    return text;
}

void VexorSlider::SetFills(float instant, float tween) {
    if (auto* i = ImgFillInstant.get()) i->fillAmount = instant;
    if (auto* i = ImgFillTween.get()) i->fillAmount = tween;
}

void VexorSlider::ShowTexts(float current) {
    const std::string text = TextFor(current, Max);
    if (auto* t = TxtProgress.get()) t->text = text;
    if (auto* t = TxtTmProgress.get()) t->text = text;
}

void VexorSlider::Awake() {
    Max = 1.f;
    Curr = 1.f;
    Duration = 0.4f;
    TxtFormat = "{0}/{1}";
    DisplayCurr = 1.f;
    SetFills(1.f, 1.f);
    // Blank only until the next Update, which writes DisplayCurr and Max.
    if (auto* t = TxtProgress.get()) t->text.clear();
    if (auto* t = TxtTmProgress.get()) t->text.clear();
}

void VexorSlider::Init(float current, float max, float duration, const std::string& txtFormat) {
    // Max divides every fill, so zero is refused before anything changes, and a running tween
    // carries on.
    if (max == 0.f) {
        eng::Log::Error("max value can't be zero!!");
        return;
    }
    // A tween left running would keep writing DisplayCurr over the value set below.
    eng::Tweens().Kill(GetInstanceID());
    DisplayCurr = current;
    TxtFormat = txtFormat;
    Max = max;
    Curr = current;
    Duration = duration;
    SetFills(current / max, current / max);
    ShowTexts(Curr);
}

void VexorSlider::SetValue(float value, float duration) {
    Curr = value;
    if (auto* i = ImgFillInstant.get()) i->fillAmount = Curr / Max;
    auto& tweens = eng::Tweens();
    tweens.Kill(GetInstanceID());
    // The start comes from the getter, so a call in mid-animation continues from the shown number:
    // at 40 on the way to 80, SetValue(20) runs from 40 down to 20.
    tweens.ToFloat([this] { return DisplayCurr; }, [this](float v) { DisplayCurr = v; }, Curr, duration)
        .SetId(GetInstanceID())
        .SetLink(eng::Ref<eng::Object>(this))
        .OnComplete([this] { DisplayCurr = Curr; });
}

void VexorSlider::Update() {
    ShowTexts(DisplayCurr);
    if (auto* i = ImgFillTween.get()) i->fillAmount = DisplayCurr / Max;
}
