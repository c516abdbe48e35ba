/*
 * Counts in two chained tweens under one id: the first holds the start value for the delay, and
 * its completion calls StartCount, which runs the real count. The tweens only change Value; Update
 * turns it into text while one of them is live. Since the id is shared, a new count can stop the
 * old one in either phase.
 */
#include "library/VexorTweenNumberText.h"

#include "library/GameUtility.h"
#include "library/SoundHooks.h"
#include "platform/World.h"
#include "platform/tween/TweenManager.h"

namespace {
constexpr int kCoinLoopSound = 9;  // the counting sound's id
}

VexorTweenNumberText::VexorTweenNumberText()
    : key_(std::to_string(GetInstanceID()) + "_VexorTweenNumberText"), tweenId_(key_) {}

std::string VexorTweenNumberText::TextFor(int n) const {
    std::string text = StrFormat;
    const std::string number = GameUtility::GetCommaThreeDigits(n);
    // Continues past the inserted number, so a format may hold {0} more than once.
    for (size_t p = text.find("{0}"); p != std::string::npos; p = text.find("{0}", p + number.size()))
        text.replace(p, 3, number);
    return text;
}

void VexorTweenNumberText::ShowText(int n) {
    if (auto* t = TxtValue.get()) {
        t->text = TextFor(n);
        shownValue_ = n;
        shownValid_ = true;
    }
}

void VexorTweenNumberText::SetValueText(int value) {
    Value = value;
    ShowText(value);
}

void VexorTweenNumberText::SetValueText(const std::string& str) {
    if (auto* t = TxtValue.get()) t->text = str;
    // The text no longer matches shownValue_, so a running count must redraw even if Value has not
    // changed.
    shownValid_ = false;
}

void VexorTweenNumberText::TweenValueChange(int initVal, int targetVal, float duration, float delay,
                                            std::function<void()> delayStartCallback, Method::FunctionVoid endCallback,
                                            bool playSfx) {
    if (initVal == targetVal) {
        if (endCallback) endCallback();
        return;
    }
    auto& tweens = eng::Tweens();
    // Stops the old count before its target and callbacks are overwritten, since its steps read
    // these same fields.
    tweens.Kill(tweenId_);
    SetValueText(initVal);
    countTarget_ = targetVal;
    countDuration_ = duration;
    countSfx_ = playSfx;
    delayStartCallback_ = std::move(delayStartCallback);
    endCallback_ = std::move(endCallback);
    // Used as a timer: it runs from initVal to initVal, so the number stands still. With 0 to 100,
    // delay 0.5 and duration 1, the text holds 0 for half a second, then counts for one second.
    tweens.ToInt([this] { return Value; }, [this](int v) { Value = v; }, initVal, delay)
        .SetId(tweenId_)
        .SetLink(eng::Ref<eng::Object>(this))
        .OnComplete([this] { StartCount(); });
}

void VexorTweenNumberText::StartCount() {
    if (delayStartCallback_) delayStartCallback_();
    // The hook is null until a sound manager installs it, so counting also works without sound.
    if (countSfx_ && lib::Sounds().play) lib::Sounds().play(kCoinLoopSound, 0.f);
    eng::Tweens()
        .ToInt([this] { return Value; }, [this](int v) { Value = v; }, countTarget_, countDuration_)
        .SetId(tweenId_)
        .SetLink(eng::Ref<eng::Object>(this))
        .OnComplete([this] {
            if (endCallback_) endCallback_();
            if (countSfx_ && lib::Sounds().stop) lib::Sounds().stop(kCoinLoopSound);
        });
}

void VexorTweenNumberText::Update() {
    // The cheap comparisons come first, so the tween lookup runs only when a redraw is due.
    // Without a live tween, a text set as a string stays as it is.
    if (TxtValue && (!shownValid_ || Value != shownValue_) && eng::Tweens().IsTweening(tweenId_)) ShowText(Value);
}
