/*
 * Puts the object at StartScale before tweening it to EndScale.
 */
#include "library/VexorTweenScale.h"

void VexorTweenScale::Init(bool beKillTween) {
    if (beKillTween) KillTween();
    transform()->setLocalScale(StartScale);
}

void VexorTweenScale::RunTween(Method::FunctionVoid callback) {
    Init(true);
    eng::Tween tween = Configure(eng::ScaleTo(eng::Tweens(), transform(), EndScale, Duration), std::move(callback));
    // Set after Configure, so Curve is the last ease applied here.
    if (UseAnimationCurve) tween.SetEase(Curve);
}
