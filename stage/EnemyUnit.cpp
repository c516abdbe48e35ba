#include "stage/EnemyUnit.h"

#include "data/GameDataManager.h"
#include "data/SoundType.h"
#include "data/TableStage.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/RoadUnit.h"
#include "ui/GameUIManager.h"

namespace {
void PlaySfx(SoundType type) {
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(type);
}
}  // namespace

void EnemyUnit::Awake() { EnemyAnimator = gameObject()->GetComponentInChildren<eng::Animator>(true); }

const Vexor53::TableStage* EnemyUnit::CurrStageData() const {
    GameMainManager* main = GameMainManager::Instance();
    return main ? main->CurrStageData() : nullptr;
}

void EnemyUnit::Init(const RoadFloorData& startFloor) {
    SetLock(true);
    CurrFloor = startFloor.Floor;
    JumpWaitTime = 0.f;
    RemainFreezeTime_ = 0.f;
    frozen_ = false;
    transform()->setLocalPosition(startFloor.GetUnitPos());
    transform()->setEulerAngles(startFloor.GetUnitEuler());
    ReleaseFreezeBlock();
}

float EnemyUnit::GetEnemyJumpInterval(const Vexor53::TableStage* tData) const {
    if (!tData) return 0.f;
    if (tData->ENEMY_JUMP_INTERVAL_MIN == tData->ENEMY_JUMP_INTERVAL_MAX) return tData->ENEMY_JUMP_INTERVAL_MIN;
    return world().random().Range(tData->ENEMY_JUMP_INTERVAL_MIN, tData->ENEMY_JUMP_INTERVAL_MAX);
}

void EnemyUnit::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main || !main->IsGamePlaying) return;
    const float dt = world().time().deltaTime;
    if (!IsMoveLock) {
        if (JumpWaitTime <= 0.f) {
            Jump();
            JumpWaitTime = GetEnemyJumpInterval(CurrStageData());
        } else {
            JumpWaitTime -= dt;
        }
    }
    if (RemainFreezeTime_ > 0.f) RemainFreezeTime_ -= dt;
    // A freeze ends once its time is used up, also when it was too short for the block to show.
    if (frozen_ && RemainFreezeTime_ <= 0.f && !world().tweens().IsTweening(kTweenJump)) Thaw();
}

void EnemyUnit::Jump() {
    eng::TweenManager& tweens = world().tweens();
    tweens.Complete(kTweenJump);
    if (IsMoveLock) return;
    GameMainManager* main = GameMainManager::Instance();
    const RoadFloorData* floor = main ? main->FindRoadData(CurrFloor) : nullptr;
    if (!floor) return;
    PlaySfx(SoundType::JumpEnemy);
    transform()->setLocalPosition(floor->GetUnitPos());
    transform()->setEulerAngles(floor->GetUnitEuler());
    eng::LocalJump(tweens, transform(), floor->GetNextFloorUnitPos(), 1.f, 1, GameConfig::JumpDuration)
        .SetId(kTweenJump)
        .OnComplete([this] { Land(); });
    if (RoadUnit* behind = main->FindRoadUnit(CurrFloor - 1)) behind->AppearItem();
    CurrFloor += 1;
    if (RoadUnit* ahead = main->FindRoadUnit(CurrFloor + 1)) ahead->HideItem();
    main->OnJumpUnit(CurrFloor, true);
}

void EnemyUnit::Land() {
    GameMainManager* main = GameMainManager::Instance();
    if (RemainFreezeTime_ > 0.f) {
        ShowFreezeBlock();
        PlaySfx(SoundType::FreezeIn);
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

void EnemyUnit::OnFreezeEnemy() {
    SetLock(true);
    GameDataManager* data = GameDataManager::Instance();
    RemainFreezeTime_ = data ? data->GetBuffAppliedFreezeTime() : 0.f;
    frozen_ = true;
    if (world().tweens().IsTweening(kTweenJump)) return;
    ShowFreezeBlock();
    PlaySfx(SoundType::FreezeIn);
}

void EnemyUnit::ShowFreezeBlock() {
    ReleaseFreezeBlock();
    ResourceManager* res = ResourceManager::Instance();
    GameMainManager* main = GameMainManager::Instance();
    if (eng::GameObject* block = res ? res->GetPooledGoFreezeBlock() : nullptr) {
        GoFreezeBlock = block;
        if (const RoadFloorData* floor = main ? main->FindRoadData(CurrFloor) : nullptr)
            block->transform()->setLocalPosition(floor->GetFreezeBlockPos());
        block->SetActive(true);
    }
    if (eng::Animator* animator = EnemyAnimator.get()) animator->speed = 0.f;
}

void EnemyUnit::ReleaseFreezeBlock() {
    if (eng::GameObject* block = GoFreezeBlock.get())
        if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseGoFreezeBlock(block);
    GoFreezeBlock.reset();
}

void EnemyUnit::Thaw() {
    frozen_ = false;
    if (GameUIManager* ui = GameUIManager::Instance()) ui->SetChaserEnemyIcon(false);
    ReleaseFreezeBlock();
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->GetPooledFreezeDisappearFx() : nullptr) {
        fx->transform()->setPosition(transform()->position() + eng::dir::up * 0.5f);
        fx->Stop();
        fx->Play();
    }
    SetLock(false);
    if (eng::Animator* animator = EnemyAnimator.get()) animator->speed = 1.f;
    PlaySfx(SoundType::FreezeOut);
}

void EnemyUnit::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    gameObject()->SetActive(false);
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->FxExplosion.get() : nullptr) {
        fx->transform()->setPosition(transform()->position());
        fx->Stop();
        fx->Play();
    }
    if (GameMainManager* main = GameMainManager::Instance()) main->OnResultGame(true);
}
