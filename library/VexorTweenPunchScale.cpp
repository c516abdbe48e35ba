/*
 * Punches the scale around StartScale, which every stop restores.
 */
#include "library/VexorTweenPunchScale.h"

// The base's OnDisable calls this override too, so an object disabled in mid-punch does not keep a
// distorted scale.
void VexorTweenPunchScale::KillTween() {
    VexorTweenBase::KillTween();
    transform()->setLocalScale(StartScale);
}

void VexorTweenPunchScale::Init(bool beKillTween) {
    if (beKillTween) KillTween();
    transform()->setLocalScale(StartScale);
}

void VexorTweenPunchScale::RunTween(Method::FunctionVoid callback) {
    // Also restores StartScale, so repeated punches do not add up.
    KillTween();
    eng::Tween tween = Configure(eng::PunchScale(eng::Tweens(), transform(), Punch, Duration, Vibrato, Elasticity),
                                 std::move(callback));
    if (UseAnimationCurve) tween.SetEase(Curve);
}
