#pragma once
#include <glm/glm.hpp>

#include "library/VexorTweenBase.h"

// Punches its object's local position by Punch around StartPosition (a bump on landing).
class VexorTweenPunchPosition : public VexorTweenBase, public CurveEasing {
public:
    VexorTweenPunchPosition() : VexorTweenBase("VexorTweenPunchPosition", false) { Loop = 1; }
    glm::vec3 StartPosition{0.f};
    glm::vec3 Punch{0.f};
    bool IsLocal = true;
    int Vibrato = 10;
    float Elasticity = 1.f;

    void Init(bool beKillTween = true) override;
    void RunTween(Method::FunctionVoid callback = nullptr) override;
};
