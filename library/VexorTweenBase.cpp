#include "library/VexorTweenBase.h"

VexorTweenBase::VexorTweenBase(const char* memberName, bool alwaysPlayCapable)
    : key_(std::to_string(GetInstanceID()) + "_" + memberName), id_(key_), alwaysPlayCapable_(alwaysPlayCapable) {}

void VexorTweenBase::KillTween() {
    // Kill is a no-op for an id with no running tween, so asking first would only scan twice.
    eng::Tweens().Kill(id_);
}

bool VexorTweenBase::IsTweening() const { return eng::Tweens().IsTweening(id_); }

eng::Tween VexorTweenBase::Configure(eng::Tween tween, Method::FunctionVoid callback) const {
    tween.SetId(id_).SetEase(EaseType).SetLoops(Loop, LoopType).SetDelay(Delay);
    if (callback) tween.OnComplete([cb = std::move(callback)] { cb(); });
    return tween;
}

void VexorTweenBase::OnEnable() {
    if (alwaysPlayCapable_ && AlwaysPlay()) RunTween();
}

void VexorTweenBase::Start() {
    if (alwaysPlayCapable_ && AlwaysPlay()) RunTween();
}
