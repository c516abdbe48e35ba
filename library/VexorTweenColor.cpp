/*
 * Fades whichever of the image and text Awake finds, each through TweenGraphic, which resets the
 * colour before tweening it.
 */
#include "library/VexorTweenColor.h"

void VexorTweenColor::Awake() {
    image_ = GetComponent<eng::Image>();
    text_ = GetComponent<eng::Text>();
}

void VexorTweenColor::Init(bool beKillTween) {
    if (beKillTween) KillTween();
    if (auto* img = image_.get()) img->color = StartColor;
    if (auto* txt = text_.get()) txt->color = StartColor;
}

void VexorTweenColor::TweenGraphic(eng::Graphic* graphic, const Method::FunctionVoid& callback) {
    KillTween();
    graphic->color = StartColor;
    // The lambdas hold a raw pointer, so the tween is linked to the graphic to end with it.
    eng::Tween tween = eng::Tweens()
                           .ToColor([graphic] { return graphic->color; },
                                    [graphic](eng::Color c) { graphic->color = c; }, EndColor, Duration)
                           .SetLink(eng::Ref<eng::Object>(graphic));
    Configure(tween, callback);
}

void VexorTweenColor::RunTween(Method::FunctionVoid callback) {
    if (auto* img = image_.get()) TweenGraphic(img, callback);
    // With both graphics present the image stays at StartColor, and the callback runs only from
    // the text's tween.
    if (auto* txt = text_.get()) TweenGraphic(txt, callback);
}
