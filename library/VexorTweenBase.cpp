#include "library/VexorTweenBase.h"

VexorTweenBase::VexorTweenBase(const char* memberName, bool alwaysPlayCapable)
    : key_(std::to_string(GetInstanceID()) + "_" + memberName), alwaysPlayCapable_(alwaysPlayCapable) {}

void VexorTweenBase::KillTween() {
    auto& tweens = eng::Tweens();
    if (tweens.IsTweening(key_)) tweens.Kill(key_);
}

bool VexorTweenBase::IsTweening() const { return eng::Tweens().IsTweening(key_); }

eng::Tween VexorTweenBase::Configure(eng::Tween tween, Method::FunctionVoid callback) const {
    tween.SetId(key_).SetEase(EaseType).SetLoops(Loop, LoopType).SetDelay(Delay);
    if (callback) tween.OnComplete([cb = std::move(callback)] { cb(); });
    return tween;
}

void VexorTweenBase::OnEnable() {
    if (alwaysPlayCapable_ && AlwaysPlay()) RunTween();
}

void VexorTweenBase::Start() {
    if (alwaysPlayCapable_ && AlwaysPlay()) RunTween();
}
