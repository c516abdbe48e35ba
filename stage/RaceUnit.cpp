/*
 * Counts down a wait while the run plays and the racer is unlocked, and hops one floor on through
 * RoadHop when it runs out. On contact with the player or another racer, whichever is further
 * along +z is thrown back one floor. Hops and knock-backs share one tween handle and id, and a
 * running one is completed before the next starts. Init also serves the end of a knock-back and
 * leaves the racer locked.
 */
#include "stage/RaceUnit.h"

#include <string>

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

void RaceUnit::Awake() {
    tweenKeyJump_ = eng::TweenId("JumpRacer" + std::to_string(GetInstanceID()));
    RacerAnimator = gameObject()->GetComponentInChildren<eng::Animator>(true);
}

const Vexor53::TableStage* RaceUnit::CurrStageData() const {
    GameMainManager* main = GameMainManager::Instance();
    return main ? main->CurrStageData() : nullptr;
}

void RaceUnit::Init(const RoadFloorData& startFloor) {
    SetLock(true);
    IsKnockback = false;
    CurrFloor = startFloor.Floor;
    // With no wait left, the racer hops on its first unlocked frame of play, also after a
    // knock-back.
    JumpWaitTime = 0.f;
    transform()->setLocalPosition(startFloor.GetUnitPos());
    transform()->setEulerAngles(startFloor.GetUnitEuler());
    SetRacerJumpInterval(CurrStageData());
    gameObject()->SetActive(true);
    PlayIdle();
}

// Sets one pace that holds until the next call, so a knock-back, which ends in Init, can change
// it. Without stage data the earlier interval stays.
void RaceUnit::SetRacerJumpInterval(const Vexor53::TableStage* tData) {
    if (!tData) return;
    if (tData->ENEMY_JUMP_INTERVAL_MIN == tData->ENEMY_JUMP_INTERVAL_MAX) {
        JumpInterval_ = tData->ENEMY_JUMP_INTERVAL_MIN;
    } else {
        JumpInterval_ = world().random().Range(tData->ENEMY_JUMP_INTERVAL_MIN, tData->ENEMY_JUMP_INTERVAL_MAX);
    }
}

void RaceUnit::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main || !main->IsGamePlaying || IsMoveLock) return;
    if (JumpWaitTime <= 0.f) {
        Jump();
        JumpWaitTime = JumpInterval_;
    } else {
        // The hop comes on the frame after the wait reaches zero. With an interval of 0.5 and
        // frames of 0.25, the wait goes 0.5, 0.25, 0 and the next hop starts 0.75 after the last.
        JumpWaitTime -= world().time().deltaTime;
    }
}

void RaceUnit::Jump() {
    // Completed first, so that Land still sees the floor of the earlier hop; Hop then raises
    // CurrFloor through its reference.
    jump_.Complete();
    if (IsMoveLock) return;
    jump_ = RoadHop::Hop(transform(), CurrFloor, tweenKeyJump_, SoundType::JumpEnemy, [this] { Land(); });
}

void RaceUnit::Land() {
    if (GameMainManager* main = GameMainManager::Instance())
        if (RoadUnit* tile = main->FindRoadUnit(CurrFloor)) tile->OnTrampled();
    RoadHop::PlayLandingDust(transform());
    if (VexorTweenPunchScale* squash = DctLandSquash.get()) squash->RunTween();
}

void RaceUnit::OnTriggerEnter(eng::Collider& other) {
    if (IsKnockback) return;
    const bool isPlayer = other.CompareTag("Player");
    if (!isPlayer && !other.CompareTag("Racer")) return;
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(SoundType::PlayerKnockback);
    eng::GameObject* otherObject = other.gameObject();
    // If racers at z 5 and 7 both get the event, the one at 7 goes back once whichever handler
    // runs first, since IsKnockback stops a second throw. At equal z, the racer handling the event
    // throws itself back.
    if (transform()->position().z < other.transform()->position().z) {
        AttachHitFx(other.transform());
        if (isPlayer) {
            PlayerUnit* player = otherObject->GetComponentInParent<PlayerUnit>();
            if (player && !player->IsKnockback) player->KnockbackOnRace();
        } else {
            RaceUnit* racer = otherObject->GetComponentInParent<RaceUnit>();
            if (racer && !racer->IsKnockback) racer->KnockbackOnRace(false);
        }
    } else {
        KnockbackOnRace(isPlayer);
        AttachHitFx(transform());
    }
}

void RaceUnit::KnockbackOnRace(bool collWithPlayer) {
    GameMainManager* main = GameMainManager::Instance();
    const RoadFloorData* below = main ? main->FindRoadData(CurrFloor - 1) : nullptr;
    if (IsKnockback || CurrFloor < 2 || !below) return;
    SetLock(true);
    IsKnockback = true;
    jump_.Complete();
    PlayFalling();
    if (collWithPlayer)
        if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlayRandPimbleYehooSound();
    const int floor = below->Floor;
    jump_ = eng::LocalJump(world().tweens(), transform(), below->GetUnitPos(), 3.f, 1, GameConfig::RaceDetectDuration)
                .SetEase(eng::Ease::Linear)
                .SetId(tweenKeyJump_)
                .OnComplete([this, floor, collWithPlayer] {
                    GameMainManager* main = GameMainManager::Instance();
                    // The record is looked up again by number because it may be forgotten during
                    // the flight; the racer then keeps its old floor number. Init locks the racer,
                    // so the unlock must follow it.
                    if (const RoadFloorData* data = main ? main->FindRoadData(floor) : nullptr) Init(*data);
                    SetLock(false);
                    PlayIdle();
                    IsKnockback = false;
                    if (collWithPlayer)
                        if (GameUIManager* ui = GameUIManager::Instance()) ui->OnDetectPlayerOnRace();
                });
}

void RaceUnit::AttachHitFx(eng::Transform* TransUnit) {
    ResourceManager* res = ResourceManager::Instance();
    eng::ParticleSystem* fx = res ? res->GetPooledHitRacerFx() : nullptr;
    if (!fx || !TransUnit) return;
    fx->transform()->SetParent(TransUnit, false);
    // Half a unit up and 0.8 behind in the unit's own axes; as its child, the effect moves and
    // turns with it.
    fx->transform()->setLocalPosition(eng::dir::up * 0.5f + eng::dir::back * 0.8f);
    fx->Stop();
    fx->Play();
}

void RaceUnit::PlayIdle() {
    if (eng::Animator* animator = RacerAnimator.get()) animator->Play("Idle");
}

void RaceUnit::PlayFalling() {
    if (eng::Animator* animator = RacerAnimator.get()) animator->Play("falling");
}

void RaceUnit::Release() {
    gameObject()->SetActive(false);
    if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseRacerUnit(this);
}
