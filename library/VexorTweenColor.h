#pragma once
#include "library/VexorTweenBase.h"
#include "platform/Presentation.h"

// Fades the colour of the UI image and the UI text on its object from StartColor to
// EndColor. Both tweens share the key, so with both graphics present the text's start
// stops the image's tween and only the text is animated.
class VexorTweenColor : public VexorTweenBase {
public:
    VexorTweenColor() : VexorTweenBase("VexorTweenColor", true) { LoopType = eng::LoopType::Yoyo; }
    eng::Color StartColor = eng::Color::White();
    eng::Color EndColor = eng::Color::White();
    bool IsAlwaysPlay = false;

    void Init(bool beKillTween = true) override;
    void RunTween(Method::FunctionVoid callback = nullptr) override;

protected:
    void Awake() override;
    bool AlwaysPlay() const override { return IsAlwaysPlay; }

private:
    void TweenGraphic(eng::Graphic* graphic, const Method::FunctionVoid& callback);
    eng::Ref<eng::Image> image_;
    eng::Ref<eng::Text> text_;
};
