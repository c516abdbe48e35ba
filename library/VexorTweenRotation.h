#pragma once
#include <glm/glm.hpp>

#include "library/VexorTweenBase.h"

// Turns its object's local (IsLocal) or world rotation from StartAngle to EndAngle
// (Euler degrees) with a rotate mode.
class VexorTweenRotation : public VexorTweenBase {
public:
    VexorTweenRotation() : VexorTweenBase("VexorTweenRotation", true) {}
    glm::vec3 StartAngle{0.f};
    glm::vec3 EndAngle{0.f};
    eng::RotateMode RotMode = eng::RotateMode::Fast;
    bool IsAlwaysPlay = false;
    bool IsLocal = true;

    void Init(bool beKillTween = true) override;
    void RunTween(Method::FunctionVoid callback = nullptr) override;

protected:
    bool AlwaysPlay() const override { return IsAlwaysPlay; }
};
