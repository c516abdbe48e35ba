/*
 * Snaps the object to StartAngle, then tweens it to EndAngle, with IsLocal choosing the same space
 * for both so that the turn starts from the angle just set.
 */
#include "library/VexorTweenRotation.h"

void VexorTweenRotation::Init(bool beKillTween) {
    if (beKillTween) KillTween();
    if (IsLocal) {
        transform()->setLocalEulerAngles(StartAngle);
    } else {
        transform()->setEulerAngles(StartAngle);
    }
}

void VexorTweenRotation::RunTween(Method::FunctionVoid callback) {
    Init(true);
    auto& tweens = eng::Tweens();
    eng::Tween tween = IsLocal ? eng::LocalRotate(tweens, transform(), EndAngle, Duration, RotMode)
                               : eng::Rotate(tweens, transform(), EndAngle, Duration, RotMode);
    Configure(tween, std::move(callback));
}
