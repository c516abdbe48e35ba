#include "stage/SheepUnit.h"

#include <string>

#include "data/GameDataManager.h"
#include "data/SoundType.h"
#include "data/TableStage.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"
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

float SheepUnit::GetSheepJumpInterval(const Vexor53::TableStage* tData) const {
    return tData ? tData->ENEMY_JUMP_INTERVAL_MIN : 0.f;
}

void SheepUnit::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main || !main->IsGamePlaying || IsArrested) return;
    const float dt = world().time().deltaTime;
    if (!IsMoveLock) {
        if (JumpWaitTime <= 0.f) {
            Jump();
            JumpWaitTime = GetSheepJumpInterval(CurrStageData());
        } else {
            JumpWaitTime -= dt;
        }
    }
    if (RemainFreezeTime_ > 0.f) RemainFreezeTime_ -= dt;
    if (frozen_ && RemainFreezeTime_ <= 0.f && !world().tweens().IsTweening(tweenKeyJump_)) Thaw();
}

void SheepUnit::Jump() {
    eng::TweenManager& tweens = world().tweens();
    tweens.Complete(tweenKeyJump_);
    if (IsMoveLock) return;
    GameMainManager* main = GameMainManager::Instance();
    const RoadFloorData* floor = main ? main->FindRoadData(CurrFloor) : nullptr;
    if (!floor) return;
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(SoundType::JumpSheep);
    transform()->setLocalPosition(floor->GetUnitPos());
    transform()->setEulerAngles(floor->GetUnitEuler());
    eng::LocalJump(tweens, transform(), floor->GetNextFloorUnitPos(), 1.f, 1, GameConfig::JumpDuration)
        .SetId(tweenKeyJump_)
        .OnComplete([this] { Land(); });
    if (RoadUnit* behind = main->FindRoadUnit(CurrFloor - 1)) behind->AppearItem();
    CurrFloor += 1;
    if (RoadUnit* ahead = main->FindRoadUnit(CurrFloor + 1)) ahead->HideItem();
    main->OnJumpUnit(CurrFloor, true);
}

void SheepUnit::Land() {
    GameMainManager* main = GameMainManager::Instance();
    if (RemainFreezeTime_ > 0.f) {
        ShowFreezeBlock();
    } else if (RoadUnit* tile = main ? main->FindRoadUnit(CurrFloor) : nullptr) {
        tile->OnTrampled();
    }
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* dust = res ? res->GetPooledDustFx(false) : nullptr) {
        dust->Stop();
        dust->transform()->setPosition(transform()->position());
        dust->transform()->TranslateLocal(eng::dir::up * 0.1f);
        dust->Play();
    }
}

void SheepUnit::OnFreezeSheep() {
    SetLock(true);
    GameDataManager* data = GameDataManager::Instance();
    RemainFreezeTime_ = data ? data->GetBuffAppliedFreezeTime() : 0.f;
    frozen_ = true;
    if (world().tweens().IsTweening(tweenKeyJump_)) return;
    ShowFreezeBlock();
}

void SheepUnit::ShowFreezeBlock() {
    ReleaseFreezeBlock();
    ResourceManager* res = ResourceManager::Instance();
    GameMainManager* main = GameMainManager::Instance();
    if (eng::GameObject* block = res ? res->GetPooledGoFreezeBlock() : nullptr) {
        GoFreezeBlock = block;
        if (const RoadFloorData* floor = main ? main->FindRoadData(CurrFloor) : nullptr)
            block->transform()->setLocalPosition(floor->GetFreezeBlockPos());
        block->SetActive(true);
    }
    if (eng::Animator* animator = SheepAnimator.get()) animator->speed = 0.f;
}

void SheepUnit::ReleaseFreezeBlock() {
    if (eng::GameObject* block = GoFreezeBlock.get())
        if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseGoFreezeBlock(block);
    GoFreezeBlock.reset();
}

void SheepUnit::Thaw() {
    frozen_ = false;
    if (GameUIManager* ui = GameUIManager::Instance()) ui->SetSheepIcon(false);
    ReleaseFreezeBlock();
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->GetPooledFreezeDisappearFx() : nullptr) {
        fx->transform()->setPosition(transform()->position() + eng::dir::up * 0.5f);
        fx->Stop();
        fx->Play();
    }
    SetLock(false);
    if (eng::Animator* animator = SheepAnimator.get()) animator->speed = 1.f;
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(SoundType::FreezeOut);
}

void SheepUnit::JoinQueue() {
    GameMainManager* main = GameMainManager::Instance();
    PlayerUnit* player = main ? main->Player.get() : nullptr;
    if (!player) return;
    const int k = player->CurrFloor - ArrestOrder;
    if (k < 0) return;
    const RoadFloorData* floor = main->FindRoadData(k);
    if (!floor) return;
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
    ArrestOrder = main->GetArrestedSheepCount() + 1;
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
