#pragma once
// One tile of the visible road: drops into place and falls away, shows its floor's pickup
// and the goal line, bounces when a unit lands on it and carries the electric effect of an
// electrified floor.
#include "platform/Presentation.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Tween.h"
#include "stage/RoadFloorData.h"

class VexorTweenPosition;
class VexorTweenPunchPosition;
class VexorTweenPunchScale;
class VexorTweenScale;
class FxElectric;

class RoadUnit : public eng::Behaviour {
public:
    // Full sizes of the pickups.
    static constexpr glm::vec3 kCoinScale{1.f, 2.f, 1.3f};
    static constexpr glm::vec3 kSnowScale{1.f, 2.f, 1.f};

    eng::Ref<VexorTweenPosition> DctRoadPos;
    eng::Ref<VexorTweenPunchPosition> DctPunchPos;
    eng::Ref<VexorTweenPunchScale> DctPunchScale;
    eng::AnimationCurve CurveAppearItem;
    eng::AnimationCurve CurveHideItem;
    eng::Ref<eng::GameObject> GoGoalLine;
    RoadFloorData RoadData;
    bool IsGoalRoad() const { return IsGoalRoad_; }

    void Init(const RoadFloorData& roadData, bool isTweenAppear, bool isGoalRoad);
    void Appear(bool isTween);
    void Disappear();
    void Release();
    void SetRoadItem();
    void OnTrampled();
    void AppearItem();
    void HideItem();
    void OnThunder();

    FxElectric* Electric() const;
    eng::GameObject* CoinObject() const;
    eng::GameObject* SnowObject() const;

protected:
    void Awake() override;

private:
    void RunItemScale(VexorTweenScale* scale, glm::vec3 from, glm::vec3 to, const eng::AnimationCurve& curve);

    bool IsGoalRoad_ = false;
    eng::Ref<VexorTweenScale> DctScaleCoin;
    eng::Ref<VexorTweenScale> DctScaleSnow;
    eng::Ref<FxElectric> FxElec;
    eng::Ref<eng::GameObject> coin_;
    eng::Ref<eng::GameObject> snow_;
    // The drop-in or fall-away move (under this tile's instance id), kept so that the next
    // one stops it without searching the live tweens.
    eng::Tween move_;
};
