#pragma once
// Shows an integer in a UI text and counts it from one value to another.
#include <functional>
#include <string>

#include "library/Method.h"
#include "platform/Presentation.h"
#include "platform/tween/TweenId.h"

class VexorTweenNumberText : public eng::Behaviour {
public:
    eng::Ref<eng::Text> TxtValue;

    VexorTweenNumberText();
    const std::string& TweenKey() const { return key_; }
    void InitStrFormat(const std::string& format) {
        StrFormat = format;
        shownValid_ = false;
    }
    int GetValue() const { return Value; }
    void SetValueText(int value);
    void SetValueText(const std::string& str);
    // Holds initVal for `delay` seconds, then counts to targetVal over `duration` (the
    // library's default ease). With playSfx the counting sound runs while it counts. Equal
    // start and target only call endCallback.
    void TweenValueChange(int initVal, int targetVal, float duration, float delay = 0.f,
                          std::function<void()> delayStartCallback = nullptr, Method::FunctionVoid endCallback = nullptr,
                          bool playSfx = false);
    // The text this component shows for a number.
    std::string TextFor(int n) const;

protected:
    void Update() override;

private:
    void StartCount();
    void ShowText(int n);

    int Value = 0;
    std::string StrFormat = "{0}";
    std::string key_;
    eng::TweenId tweenId_;  // key_ as an id, made once
    // The number the text shows, so that a count rebuilds it only when the number changes.
    int shownValue_ = 0;
    bool shownValid_ = false;
    // The pending count; a new count replaces it (the killed one's steps never run).
    int countTarget_ = 0;
    float countDuration_ = 0.f;
    bool countSfx_ = false;
    std::function<void()> delayStartCallback_;
    Method::FunctionVoid endCallback_;
};
