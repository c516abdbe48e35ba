/*
 * Drives a sheep through two states: while free it hops on a timer in Update, and once caught it
 * hops only when OnJumpPlayer is called. Each hop is a tween under the sheep's own key, and its
 * landing either tramples the tile or, during a freeze, shows the ice. The move lock, the
 * remaining freeze time and the frozen flag decide together what Update may do. Init resets all
 * three and leaves the sheep locked, so it stays put until something unlocks it.
 */
#include "stage/SheepUnit.h"

#include <string>

#include "data/GameDataManager.h"
#include "data/SoundType.h"
#include "data/TableStage.h"
#include "library/VexorTweenPunchScale.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"
#include "stage/RoadHop.h"
#include "stage/RoadUnit.h"
#include "ui/GameUIManager.h"

void SheepUnit::Awake() {
    tweenKeyJump_ = eng::TweenId("JumpSheep" + std::to_string(GetInstanceID()));
    SheepAnimator = gameObject()->GetComponentInChildren<eng::Animator>(true);
}

const Vexor53::TableStage* SheepUnit::CurrStageData() const {
    GameMainManager* main = GameMainManager::Instance();
    return main ? main->CurrStageData() : nullptr;
}

void SheepUnit::Init(const RoadFloorData& startFloor, bool isArrested, int arrestOrder) {
    SetLock(true);
    IsArrested = isArrested;
    ArrestOrder = arrestOrder;
    CurrFloor = startFloor.Floor;
    JumpWaitTime = 0.f;
    RemainFreezeTime_ = 0.f;
    frozen_ = false;
    transform()->setLocalPosition(startFloor.GetUnitPos());
    transform()->setEulerAngles(startFloor.GetUnitEuler());
    if (eng::Animator* animator = SheepAnimator.get()) animator->speed = 1.f;
    ReleaseFreezeBlock();
    gameObject()->SetActive(true);
}

// Without stage data the interval is 0, so Update hops again on the next unlocked frame.
float SheepUnit::GetSheepJumpInterval(const Vexor53::TableStage* tData) const {
    return tData ? tData->ENEMY_JUMP_INTERVAL_MIN : 0.f;
}

void SheepUnit::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main || !main->IsGamePlaying || IsArrested) return;
    const float dt = world().time().deltaTime;
    if (!IsMoveLock) {
        // Init sets the wait to 0, so the first unlocked frame hops at once. While the sheep is
        // locked the wait stands still.
        if (JumpWaitTime <= 0.f) {
            Jump();
            JumpWaitTime = GetSheepJumpInterval(CurrStageData());
        } else {
            JumpWaitTime -= dt;
        }
    }
    if (RemainFreezeTime_ > 0.f) RemainFreezeTime_ -= dt;
    // A freeze that runs out in mid-hop thaws only when the hop has ended.
    if (frozen_ && RemainFreezeTime_ <= 0.f && !world().tweens().IsTweening(tweenKeyJump_)) Thaw();
}

void SheepUnit::Jump() {
    world().tweens().Complete(tweenKeyJump_);
    if (IsMoveLock) return;
    RoadHop::Hop(transform(), CurrFloor, tweenKeyJump_, SoundType::JumpSheep, [this] { Land(); });
}

void SheepUnit::Land() {
    GameMainManager* main = GameMainManager::Instance();
    if (RemainFreezeTime_ > 0.f) {
        ShowFreezeBlock();
    } else if (RoadUnit* tile = main ? main->FindRoadUnit(CurrFloor) : nullptr) {
        tile->OnTrampled();
    }
    RoadHop::PlayLandingDust(transform());
    if (VexorTweenPunchScale* squash = DctLandSquash.get()) squash->RunTween();
}

void SheepUnit::OnFreezeSheep() {
    SetLock(true);
    GameDataManager* data = GameDataManager::Instance();
    RemainFreezeTime_ = data ? data->GetBuffAppliedFreezeTime() : 0.f;
    frozen_ = true;
    // A sheep caught by the freeze in the air gets its ice from Land, which finds the freeze time
    // still above 0.
    if (world().tweens().IsTweening(tweenKeyJump_)) return;
    ShowFreezeBlock();
}

void SheepUnit::ShowFreezeBlock() { RoadHop::ShowFreezeBlock(GoFreezeBlock, CurrFloor, SheepAnimator.get()); }

void SheepUnit::ReleaseFreezeBlock() { RoadHop::ReleaseFreezeBlock(GoFreezeBlock); }

void SheepUnit::Thaw() {
    frozen_ = false;
    if (GameUIManager* ui = GameUIManager::Instance()) ui->SetSheepIcon(false);
    RoadHop::Thaw(GoFreezeBlock, transform(), SheepAnimator.get());
    SetLock(false);
}

void SheepUnit::JoinQueue() {
    GameMainManager* main = GameMainManager::Instance();
    PlayerUnit* player = main ? main->Player.get() : nullptr;
    if (!player) return;
    // With the player on floor 10, order 1 takes floor 9 and order 3 takes floor 7. On floor 2,
    // order 3 gives -1, so the sheep stays hidden until a later OnJumpPlayer tries again.
    const int k = player->CurrFloor - ArrestOrder;
    if (k < 0) return;
    const RoadFloorData* floor = main->FindRoadData(k);
    if (!floor) return;
    // The old hop has to go before Init places the sheep, or it would keep moving it away from its
    // queue floor.
    world().tweens().Kill(tweenKeyJump_);
    Init(*floor, true, ArrestOrder);
    SetLock(false);
}

void SheepUnit::OnTriggerEnter(eng::Collider& other) {
    // A caught sheep is only moved by the player's jumps; touching it again counts nothing.
    if (!other.CompareTag("Player") || IsArrested) return;
    gameObject()->SetActive(false);
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->FxExplosion.get() : nullptr) {
        fx->transform()->setPosition(transform()->position());
        fx->Stop();
        fx->Play();
    }
    GameMainManager* main = GameMainManager::Instance();
    if (!main) return;
    // Read before main hears of this catch: with two sheep counted so far, this one gets order 3.
    ArrestOrder = main->GetArrestedSheepCount() + 1;
    // Set even if JoinQueue finds no floor, because OnJumpPlayer ignores a sheep that is not
    // caught.
    IsArrested = true;
    JoinQueue();
    main->OnArrestedSheep();
}

void SheepUnit::OnJumpPlayer() {
    if (!IsArrested) return;
    if (gameObject()->activeSelf()) {
        Jump();
    } else {
        JoinQueue();
    }
}

void SheepUnit::Release() {
    gameObject()->SetActive(false);
    if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseSheepUnit(this);
}
