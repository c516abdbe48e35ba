/*
 * Drives an enemy that hops along the floors at intervals, can be frozen for a while, and reports
 * a result when the player touches it. Update runs the jump wait and the freeze time only during
 * play; Jump starts a tween and passes Land as its landing step. A freeze locks movement but lets
 * a hop under way finish, so Land completes the freeze and Thaw later lifts the lock.
 */
#include "stage/EnemyUnit.h"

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
#include "stage/RoadHop.h"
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

// Leaves the enemy locked and unfrozen on its start floor. The zero wait makes it hop in the first
// playing Update after it is unlocked.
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

// Without stage data the interval is 0, so an unlocked enemy hops on each Update. Equal bounds
// give a fixed interval without drawing a random number.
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
        // The wait stands still while the enemy is locked.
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
    // Finishes the hop under way so that two never overlap. This comes before the lock test, so a
    // locked call still completes the old hop but starts no new one.
    world().tweens().Complete(kTweenJump);
    if (IsMoveLock) return;
    RoadHop::Hop(transform(), CurrFloor, kTweenJump, SoundType::JumpEnemy, [this] { Land(); });
}

void EnemyUnit::Land() {
    GameMainManager* main = GameMainManager::Instance();
    // Freeze time left here means the freeze came in mid-hop: the block appears now and the tile
    // is not trampled. If the time ran out in the air, the landing is a normal one.
    if (RemainFreezeTime_ > 0.f) {
        ShowFreezeBlock();
        PlaySfx(SoundType::FreezeIn);
    } else if (RoadUnit* tile = main ? main->FindRoadUnit(CurrFloor) : nullptr) {
        tile->OnTrampled();
    }
    RoadHop::PlayLandingDust(transform());
    if (VexorTweenPunchScale* squash = DctLandSquash.get()) squash->RunTween();
}

void EnemyUnit::OnFreezeEnemy() {
    SetLock(true);
    GameDataManager* data = GameDataManager::Instance();
    // A new freeze replaces the time left instead of adding to it: 5 seconds over a remaining 3
    // gives 5.
    RemainFreezeTime_ = data ? data->GetBuffAppliedFreezeTime() : 0.f;
    frozen_ = true;
    // In mid-hop the block and sound are left to Land.
    if (world().tweens().IsTweening(kTweenJump)) return;
    ShowFreezeBlock();
    PlaySfx(SoundType::FreezeIn);
}

void EnemyUnit::ShowFreezeBlock() { RoadHop::ShowFreezeBlock(GoFreezeBlock, CurrFloor, EnemyAnimator.get()); }

void EnemyUnit::ReleaseFreezeBlock() { RoadHop::ReleaseFreezeBlock(GoFreezeBlock); }

// The wait is not reset here, so the enemy resumes the one it had when frozen.
void EnemyUnit::Thaw() {
    frozen_ = false;
    if (GameUIManager* ui = GameUIManager::Instance()) ui->SetChaserEnemyIcon(false);
    RoadHop::Thaw(GoFreezeBlock, transform(), EnemyAnimator.get());
    SetLock(false);
}

void EnemyUnit::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    gameObject()->SetActive(false);
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->FxExplosion.get() : nullptr) {
        fx->transform()->setPosition(transform()->position());
        // Stopping first lets the shared effect start again if it is still playing.
        fx->Stop();
        fx->Play();
    }
    if (GameMainManager* main = GameMainManager::Instance()) main->OnResultGame(true);
}
