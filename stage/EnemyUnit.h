#pragma once
// The chaser: hops away along the road ahead of the player, freezes in an ice block when
// the player takes a snow item, and ends the stage as won when the player touches it.
#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/tween/TweenId.h"
#include "stage/RoadFloorData.h"

class VexorTweenPunchScale;

namespace Vexor53 {
class TableStage;
}

class EnemyUnit : public eng::Behaviour {
public:
    static inline const eng::TweenId kTweenJump{"EnemyJump"};

    bool IsMoveLock = false;
    int CurrFloor = 0;
    // Editor-set: the squash and stretch of the body on landing; none skips it.
    eng::Ref<VexorTweenPunchScale> DctLandSquash;

    const Vexor53::TableStage* CurrStageData() const;
    void Init(const RoadFloorData& startFloor);
    float GetEnemyJumpInterval(const Vexor53::TableStage* tData) const;
    void SetLock(bool isLock) { IsMoveLock = isLock; }
    void Jump();
    void OnFreezeEnemy();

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

    float JumpWaitTime = 0.f;
    float RemainFreezeTime_ = 0.f;
    bool frozen_ = false;  // frozen by snow and not thawed yet
    eng::Ref<eng::Animator> EnemyAnimator;
    eng::Ref<eng::GameObject> GoFreezeBlock;
};
