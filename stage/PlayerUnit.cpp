/*
 * Input is read only while the run plays and the player is unlocked. Each press becomes a jump
 * whose outcome is settled at take-off from the chosen cell of the current floor: road ends in
 * Land, an empty cell in Fall, and an obstacle has no end step, leaving the ending to the trigger.
 * CurrFloor rises at take-off, so in flight it already names the destination. Jumps and
 * knock-backs share jump_ and kTweenJump, and a running one is completed before the next starts.
 */
#include "stage/PlayerUnit.h"

#include "data/SoundType.h"
#include "library/VexorTweenPunchScale.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/GameCameraManager.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/RoadUnit.h"
#include "ui/GameUIManager.h"

namespace {
void PlaySfx(SoundType type, float delay = 0.f) {
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(type, delay);
}
void ClearCameraTarget() {
    if (GameMainManager* main = GameMainManager::Instance())
        if (GameCameraManager* cam = main->CamMng()) cam->Target.reset();
}
// A fall or a burst jolts the view, so a lost run is felt as well as seen.
void ShakeCamera(float duration, float strength) {
    if (GameMainManager* main = GameMainManager::Instance())
        if (GameCameraManager* cam = main->CamMng()) cam->Shake(duration, strength);
}
}  // namespace

void PlayerUnit::Awake() { PlayerAnimator = gameObject()->GetComponentInChildren<eng::Animator>(true); }

// Leaves the player locked, so input is ignored until SetLock(false) is called.
void PlayerUnit::Init(const RoadFloorData& startFloor) {
    CurrFloor = startFloor.Floor;
    SetLock(true);
    IsKnockback = false;
    transform()->setLocalPosition(startFloor.GetUnitPos());
    transform()->setLocalEulerAngles(startFloor.GetUnitEuler());
    PlayIdle();
}

void PlayerUnit::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main || !main->IsGamePlaying || IsMoveLock) return;
    const eng::Input& input = world().input();
    // The exact middle counts as left: at a width of 1080, x = 540 jumps left and x = 541 jumps
    // right.
    if (input.GetPointerDown()) Jump(input.pointerPosition().x > static_cast<float>(input.screenWidth()) * 0.5f);
    if (input.GetLeftArrowDown()) {
        Jump(false);
    } else if (input.GetRightArrowDown()) {
        Jump(true);
    }
}

void PlayerUnit::Jump(bool toRight) {
    // Runs the earlier jump's end step before CurrFloor rises again. A press while flying from 4
    // to 5 first lands on 5 and tramples that tile, then takes off for 6.
    jump_.Complete();
    if (IsMoveLock) return;
    GameMainManager* main = GameMainManager::Instance();
    const RoadFloorData* floor = main ? main->FindRoadData(CurrFloor) : nullptr;
    if (!floor) return;
    PlaySfx(SoundType::JumpPlayer);

    transform()->setLocalPosition(floor->GetUnitPos());
    transform()->setEulerAngles({0.f, toRight ? 45.f : -45.f, 0.f});
    // From a tile at (0, 0, 0) the player starts at (0, 0.25, 0) and aims at (0, 0.75, 1) on the
    // right or (-1, 0.75, 0) on the left.
    const glm::vec3 target = toRight ? floor->GetNextRightUnitPos() : floor->GetNextLeftUnitPos();
    const eRoadType cell = toRight ? floor->NextRight : floor->NextLeft;

    // A step off the road is locked at take-off, so that Update reads no further input during the
    // arc.
    if (cell != eRoadType::Road) SetLock(true);
    jump_ = eng::LocalJump(world().tweens(), transform(), target, 1.f, 1, GameConfig::JumpDuration).SetId(kTweenJump);
    if (cell == eRoadType::Road) {
        jump_.OnComplete([this] { Land(); });
    } else if (cell == eRoadType::None) {
        jump_.OnComplete([this] { Fall(); });
    }
    CurrFloor += 1;

    if (GameUIManager* ui = GameUIManager::Instance()) {
        ui->EnableTouchTutorial(false);
        ui->OnJumpPlayer();
    }
    if (main) main->OnJumpUnit(CurrFloor, true, true, cell == eRoadType::Road);
}

void PlayerUnit::Land() {
    if (GameMainManager* main = GameMainManager::Instance())
        if (RoadUnit* tile = main->FindRoadUnit(CurrFloor)) tile->OnTrampled();
    if (VexorTweenPunchScale* squash = DctLandSquash.get()) squash->RunTween();
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* dust = res ? res->GetPooledDustFx(true) : nullptr) {
        dust->Stop();
        dust->transform()->setPosition(transform()->position());
        dust->Play();
    }
}

void PlayerUnit::Fall() {
    PlaySfx(SoundType::PlayerFalling);
    PlayFalling();
    ClearCameraTarget();
    ShakeCamera(0.35f, 0.2f);
    if (GameMainManager* main = GameMainManager::Instance()) main->OnResultGame(false);
    // Measured from where the jump ended: a player at y = 5.75 sinks to -14.25 in one second.
    eng::LocalMoveAxis(world().tweens(), transform(), eng::Axis::Y, transform()->localPosition().y - 20.f, 1.f);
}

void PlayerUnit::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Obstacle")) return;
    ExplodePlayer(true);
    if (GameMainManager* main = GameMainManager::Instance()) main->OnResultGame(false);
}

void PlayerUnit::ExplodePlayer(bool withParticle) {
    // Killed, not completed, because completing would run Land or Fall on a player that has just
    // blown up.
    world().tweens().Kill(kTweenJump);
    gameObject()->SetActive(false);
    if (!withParticle) return;
    PlaySfx(SoundType::PlayerExplosion);
    ShakeCamera(0.45f, 0.3f);
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->FxExplosion.get() : nullptr) {
        fx->transform()->setPosition(transform()->position());
        fx->Stop();
        fx->Play();
    }
}

void PlayerUnit::DropWithRoad() {
    eng::TweenManager& tweens = world().tweens();
    // Completed before the playing flag is read, because a jump into an empty cell ends in Fall,
    // which reports the result itself. It also brings the player to its landing height before the
    // drop is measured from there.
    if (tweens.IsTweening(kTweenJump)) tweens.Complete(kTweenJump);
    GameMainManager* main = GameMainManager::Instance();
    if (!main || !main->IsGamePlaying) return;
    PlaySfx(SoundType::PlayerFalling);
    eng::LocalMoveAxis(tweens, transform(), eng::Axis::Y, transform()->localPosition().y - 10.f,
                       GameConfig::RoadDisappearDuration)
        .SetEase(eng::Ease::InQuad);
    PlayFalling();
    ClearCameraTarget();
    ShakeCamera(0.35f, 0.2f);
    main->OnResultGame(false);
}

void PlayerUnit::KnockbackOnRace() {
    GameMainManager* main = GameMainManager::Instance();
    const RoadFloorData* below = main ? main->FindRoadData(CurrFloor - 1) : nullptr;
    // A knock-back needs a floor to go back to, so it is ignored on floor 1 and below or without a
    // record, and also while another is running.
    if (IsKnockback || CurrFloor < 2 || !below) return;
    SetLock(true);
    IsKnockback = true;
    jump_.Complete();
    PlayFalling();
    if (GameSoundManager* sound = GameSoundManager::Instance()) {
        sound->PlayRandOuchSound();
        sound->PlaySound(SoundType::VoiceLoser, 0.3f);
    }
    const int floor = below->Floor;
    jump_ = eng::LocalJump(world().tweens(), transform(), below->GetUnitPos(), 3.f, 1, GameConfig::RaceDetectDuration)
                .SetEase(eng::Ease::Linear)
                .SetId(kTweenJump)
                .OnComplete([this, floor] {
                    // The old floor number stays until the arc ends: knocked back from 7, the
                    // player counts as on 7 for the whole flight and on 6 from here.
                    CurrFloor = floor;
                    if (GameUIManager* ui = GameUIManager::Instance()) {
                        ui->OnJumpPlayer();
                        ui->OnDetectPlayerOnRace();
                    }
                    SetLock(false);
                    PlayIdle();
                    IsKnockback = false;
                });
}

void PlayerUnit::PlayState(const char* state) {
    if (eng::Animator* animator = PlayerAnimator.get()) animator->Play(state);
}

void PlayerUnit::PlayIdle() { PlayState("Idle"); }
void PlayerUnit::PlayHello() { PlayState("hello"); }
void PlayerUnit::PlayFalling() { PlayState("falling"); }
