/*
 * Resets the object to StartPosition, then punches it from there.
 */
#include "library/VexorTweenPunchPosition.h"

void VexorTweenPunchPosition::Init(bool beKillTween) {
    if (beKillTween) KillTween();
    if (IsLocal) {
        transform()->setLocalPosition(StartPosition);
    } else {
        transform()->setPosition(StartPosition);
    }
}

void VexorTweenPunchPosition::RunTween(Method::FunctionVoid callback) {
    // A punch swings around the current position, so restarting in mid-swing without this reset
    // would shift its centre.
    Init(true);
    eng::Tween tween = Configure(eng::PunchPosition(eng::Tweens(), transform(), Punch, Duration, Vibrato, Elasticity),
                                 std::move(callback));
    // Must follow Configure, which sets EaseType and would replace the curve.
    if (UseAnimationCurve) tween.SetEase(Curve);
}
