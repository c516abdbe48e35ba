#pragma once
// The player's character: turns taps and arrow keys into jumps one floor up the road,
// lands, falls into an empty cell or crashes into an obstacle, drops with a vanishing floor,
// explodes at a thunder strike and takes racers' knock-backs.
#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenId.h"
#include "stage/RoadFloorData.h"

class VexorTweenPunchScale;

class PlayerUnit : public eng::Behaviour {
public:
    static inline const eng::TweenId kTweenJump{"PlayerJump"};

    bool IsMoveLock = false;
    bool IsKnockback = false;
    int CurrFloor = 0;
    // Editor-set: the squash and stretch of the body on landing; none skips it.
    eng::Ref<VexorTweenPunchScale> DctLandSquash;

    void Init(const RoadFloorData& startFloor);
    void Jump(bool toRight);
    void SetLock(bool isLock) { IsMoveLock = isLock; }
    void DropWithRoad();
    void ExplodePlayer(bool withParticle);
    void KnockbackOnRace();
    void PlayIdle();
    void PlayHello();
    void PlayFalling();

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    void Land();
    void Fall();
    void PlayState(const char* state);

    eng::Ref<eng::Animator> PlayerAnimator;
    eng::Tween jump_;  // the jump or knock-back running under kTweenJump, if any
};
