#pragma once
#include <glm/glm.hpp>

#include "library/VexorTweenBase.h"
#include "platform/Presentation.h"

// Moves its object from StartPosition to EndPosition: the anchored position of a UI object
// (x and y only) or the local position when IsLocal, the world position otherwise.
class VexorTweenPosition : public VexorTweenBase {
public:
    VexorTweenPosition() : VexorTweenBase("VexorTweenPosition", true) {}
    glm::vec3 StartPosition{0.f};
    glm::vec3 EndPosition{0.f};
    bool IsAlwaysPlay = false;
    bool IsLocal = true;

    void Init(bool beKillTween = true) override;
    void RunTween(Method::FunctionVoid callback = nullptr) override;

protected:
    void Awake() override { RectTrans = GetComponent<eng::RectTransform>(); }
    bool AlwaysPlay() const override { return IsAlwaysPlay; }

private:
    void PutAtStart();
    eng::Ref<eng::RectTransform> RectTrans;
};
