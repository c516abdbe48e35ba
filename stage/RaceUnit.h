#pragma once
// A computer racer of a Race stage: hops along the road at its own pace towards the goal
// and knocks back (or is knocked back by) the player and the other racers it touches.
#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenId.h"
#include "stage/RoadFloorData.h"

class VexorTweenPunchScale;

namespace Vexor53 {
class TableStage;
}

class RaceUnit : public eng::Behaviour {
public:
    bool IsMoveLock = false;
    bool IsKnockback = false;
    int CurrFloor = 0;
    // Editor-set: the squash and stretch of the body on landing; none skips it.
    eng::Ref<VexorTweenPunchScale> DctLandSquash;

    const Vexor53::TableStage* CurrStageData() const;
    // "JumpRacer{instance id}": the id of this racer's hop and knock-back tweens.
    const eng::TweenId& TweenKeyJump() const { return tweenKeyJump_; }
    float JumpInterval() const { return JumpInterval_; }

    void Init(const RoadFloorData& startFloor);
    void SetRacerJumpInterval(const Vexor53::TableStage* tData);
    void Jump();
    void SetLock(bool isLock) { IsMoveLock = isLock; }
    void KnockbackOnRace(bool collWithPlayer);
    void AttachHitFx(eng::Transform* TransUnit);
    void PlayIdle();
    void PlayFalling();
    void Release();

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    void Land();

    float JumpWaitTime = 0.f;
    float JumpInterval_ = 0.f;
    eng::TweenId tweenKeyJump_;
    eng::Tween jump_;  // the hop or knock-back running under tweenKeyJump_, if any
    eng::Ref<eng::Animator> RacerAnimator;
};
