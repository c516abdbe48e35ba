#pragma once
// The frame shared by the position, rotation, scale, colour and punch tween components:
// each animates one property of its object under the tween key "<instance id>_<Member>",
// runs by itself whenever enabled when IsAlwaysPlay is set, and stops (without completing)
// whenever it is disabled, deactivated or destroyed. A component runs one tween at a time
// and keeps its handle, so stopping it or asking whether it runs touches that tween alone
// instead of searching every live tween for the key (tiles bounce on every landing).
#include <string>

#include "library/Method.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

class VexorTweenBase : public eng::Behaviour {
public:
    float Delay = 0.f;
    float Duration = 1.f;
    int Loop = -1;
    eng::LoopType LoopType = eng::LoopType::Incremental;
    eng::Ease EaseType = eng::Ease::Linear;

    // "{instance id}_{member name}".
    const std::string& TweenKey() const { return key_; }
    virtual void Init(bool beKillTween = true) = 0;
    virtual void RunTween(Method::FunctionVoid callback = nullptr) = 0;
    virtual void KillTween();
    bool IsTweening() const;

protected:
    VexorTweenBase(const char* memberName, bool alwaysPlayCapable);
    // Id, ease, loops, delay and completion step as the fields say; the tween becomes the
    // one KillTween stops and IsTweening reports.
    eng::Tween Configure(eng::Tween tween, Method::FunctionVoid callback);
    void OnEnable() override;
    void Start() override;
    void OnDisable() override { KillTween(); }
    virtual bool AlwaysPlay() const { return false; }

private:
    std::string key_;
    eng::TweenId id_;  // key_ as an id, made once
    eng::Tween running_;  // the last tween Configure set up; inert once it has finished
    bool alwaysPlayCapable_;
};

// Curve easing for the members that offer it.
struct CurveEasing {
    bool UseAnimationCurve = false;
    eng::AnimationCurve Curve;
};
