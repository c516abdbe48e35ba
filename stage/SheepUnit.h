#pragma once
// A sheep of a Shepherd stage: hops away at a fixed pace, freezes on snow, is caught by the
// player's touch and then follows the player in a queue, one floor further back per sheep
// caught before it.
#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/tween/TweenId.h"
#include "stage/RoadFloorData.h"

class VexorTweenPunchScale;

namespace Vexor53 {
class TableStage;
}

class SheepUnit : public eng::Behaviour {
public:
    bool IsMoveLock = false;
    bool IsArrested = false;
    int ArrestOrder = -1;
    int CurrFloor = 0;
    // Editor-set: the squash and stretch of the body on landing; none skips it.
    eng::Ref<VexorTweenPunchScale> DctLandSquash;

    const Vexor53::TableStage* CurrStageData() const;
    // "JumpSheep{instance id}": every sheep's hop can be finished or killed on its own.
    const eng::TweenId& TweenKeyJump() const { return tweenKeyJump_; }

    void Init(const RoadFloorData& startFloor, bool isArrested = false, int arrestOrder = -1);
    float GetSheepJumpInterval(const Vexor53::TableStage* tData) const;
    void SetLock(bool isLock) { IsMoveLock = isLock; }
    void Jump();
    void OnFreezeSheep();
    void OnJumpPlayer();
    void Release();

    float RemainFreezeTime() const { return RemainFreezeTime_; }
    eng::GameObject* FreezeBlock() const { return GoFreezeBlock.get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    void Land();
    void ShowFreezeBlock();
    void ReleaseFreezeBlock();
    void Thaw();
    void JoinQueue();

    float JumpWaitTime = 0.f;
    float RemainFreezeTime_ = 0.f;
    bool frozen_ = false;
    eng::TweenId tweenKeyJump_;
    eng::Ref<eng::Animator> SheepAnimator;
    eng::Ref<eng::GameObject> GoFreezeBlock;
};
