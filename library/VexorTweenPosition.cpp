/*
 * Moves the object in one of three spaces, chosen by IsLocal and whether a RectTransform was
 * found. PutAtStart and RunTween make the same choice and must stay in step, or the tween would
 * start from a place that was not reset.
 */
#include "library/VexorTweenPosition.h"

void VexorTweenPosition::PutAtStart() {
    eng::RectTransform* rect = RectTrans.get();
    if (IsLocal && rect) {
        rect->anchoredPosition = glm::vec2(StartPosition.x, StartPosition.y);
    } else if (IsLocal) {
        transform()->setLocalPosition(StartPosition);
    } else {
        transform()->setPosition(StartPosition);
    }
}

void VexorTweenPosition::Init(bool beKillTween) {
    if (beKillTween) KillTween();
    PutAtStart();
}

void VexorTweenPosition::RunTween(Method::FunctionVoid callback) {
    KillTween();
    // Placed before the tween is built, so that it sets out from StartPosition even after an
    // interrupted run.
    PutAtStart();
    auto& tweens = eng::Tweens();
    eng::Tween tween;
    if (eng::RectTransform* rect = RectTrans.get(); IsLocal && rect) {
        // The link ends the tween with the RectTransform whose raw pointer the lambdas hold.
        tween = tweens.ToVec2([rect] { return rect->anchoredPosition; },
                              [rect](glm::vec2 v) { rect->anchoredPosition = v; }, glm::vec2(EndPosition), Duration)
                    .SetLink(eng::Ref<eng::Object>(rect));
    } else if (IsLocal) {
        tween = eng::LocalMove(tweens, transform(), EndPosition, Duration);
    } else {
        tween = eng::Move(tweens, transform(), EndPosition, Duration);
    }
    Configure(tween, std::move(callback));
}
