#pragma once
#include <glm/glm.hpp>

#include "library/VexorTweenBase.h"

// Scales its object's local scale from StartScale to EndScale, eased by Curve when
// UseAnimationCurve is set.
class VexorTweenScale : public VexorTweenBase, public CurveEasing {
public:
    VexorTweenScale() : VexorTweenBase("VexorTweenScale", true) { Loop = 1; }
    glm::vec3 StartScale{1.f};
    glm::vec3 EndScale{1.f};
    bool IsAlwaysPlay = false;

    void Init(bool beKillTween = true) override;
    void RunTween(Method::FunctionVoid callback = nullptr) override;

protected:
    bool AlwaysPlay() const override { return IsAlwaysPlay; }
};
