#pragma once
#include <glm/glm.hpp>

#include "library/VexorTweenBase.h"

// Punches its object's local scale by Punch; stopping it always puts the scale back to
// StartScale, whether or not a punch was running.
class VexorTweenPunchScale : public VexorTweenBase, public CurveEasing {
public:
    VexorTweenPunchScale() : VexorTweenBase("VexorTweenPunchScale", false) { Loop = 1; }
    glm::vec3 StartScale{1.f};
    glm::vec3 Punch{0.f};
    int Vibrato = 10;
    float Elasticity = 1.f;

    void Init(bool beKillTween = true) override;
    void RunTween(Method::FunctionVoid callback = nullptr) override;
    void KillTween() override;
};
