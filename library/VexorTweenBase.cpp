/*
 * Keeps the handle of the tween that Configure last set up, so that stopping and querying act on
 * it alone. Derived classes build the tween in RunTween and pass it through Configure.
 */
#include "library/VexorTweenBase.h"

// Members initialise in declaration order, so key_ must stay declared before id_.
VexorTweenBase::VexorTweenBase(const char* memberName, bool alwaysPlayCapable)
    : key_(std::to_string(GetInstanceID()) + "_" + memberName), id_(key_), alwaysPlayCapable_(alwaysPlayCapable) {}

void VexorTweenBase::KillTween() {
    // A finished tween's handle is inert, so this is a no-op once the tween has ended.
    running_.Kill();
}

bool VexorTweenBase::IsTweening() const { return running_.IsActive(); }

eng::Tween VexorTweenBase::Configure(eng::Tween tween, Method::FunctionVoid callback) {
    tween.SetId(id_).SetEase(EaseType).SetLoops(Loop, LoopType).SetDelay(Delay);
    // An empty callback is not installed, because calling an empty std::function throws.
    if (callback) tween.OnComplete([cb = std::move(callback)] { cb(); });
    running_ = tween;
    return tween;
}

void VexorTweenBase::OnEnable() {
    if (alwaysPlayCapable_ && AlwaysPlay()) RunTween();
}

void VexorTweenBase::Start() {
    if (alwaysPlayCapable_ && AlwaysPlay()) RunTween();
}
