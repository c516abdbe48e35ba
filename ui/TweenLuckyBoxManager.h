#pragma once
// The lucky box of the result screen: the title banner flies in, the box grows, shakes
// open and both leave again; then the end callback runs once.
#include "library/Method.h"
#include "platform/World.h"
#include "platform/tween/AnimationCurve.h"

class TweenLuckyBoxManager : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> TransTitle;
    eng::Ref<eng::Transform> TransBox;
    float FadeInOutDuration = 0.5f;
    float LuckyBoxOpenDuration = 2.f;
    float LuckyBoxTargetScale = 2.5f;
    eng::AnimationCurve CurveBoxFadeIn = eng::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);

    void Run(Method::FunctionVoid endCallback);

private:
    void OpenBox();
    void FadeOut();

    Method::FunctionVoid EndCallback;
};
