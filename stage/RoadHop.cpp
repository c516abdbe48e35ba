/*
 * Holds the hop, landing dust and freeze steps that road units share, keeping no state of its own.
 * The caller passes in its transform, floor counter, tween id or ice block reference, and Hop and
 * the freeze functions update the counter or block in place. Missing managers or effects skip only
 * the steps that need them, except that Hop needs the floor's data to start at all.
 */
#include "stage/RoadHop.h"

#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/RoadUnit.h"
#include "platform/tween/TransformTweens.h"

namespace RoadHop {

namespace {
void PlaySfx(SoundType type) {
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(type);
}
}  // namespace

eng::Tween Hop(eng::Transform* unit, int& currFloor, const eng::TweenId& id, SoundType sound, eng::TweenCallback land) {
    GameMainManager* main = GameMainManager::Instance();
    const RoadFloorData* floor = main ? main->FindRoadData(currFloor) : nullptr;
    // A floor record can only come from main, so main is not null below this line.
    if (!floor) return eng::Tween();
    PlaySfx(sound);
    unit->setLocalPosition(floor->GetUnitPos());
    unit->setEulerAngles(floor->GetUnitEuler());
    const eng::Tween jump =
        eng::LocalJump(unit->world().tweens(), unit, floor->GetNextFloorUnitPos(), 1.f, 1, GameConfig::JumpDuration)
            .SetId(id)
            .SetOnComplete(std::move(land));
    // From floor 4, tile 3 regrows its item, currFloor becomes 5 and tile 6 hides its item. The
    // end step therefore sees the landing floor in currFloor.
    if (RoadUnit* behind = main->FindRoadUnit(currFloor - 1)) behind->AppearItem();
    currFloor += 1;
    if (RoadUnit* ahead = main->FindRoadUnit(currFloor + 1)) ahead->HideItem();
    main->OnJumpUnit(currFloor, true);
    return jump;
}

void PlayLandingDust(const eng::Transform* unit) {
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* dust = res ? res->GetPooledDustFx(false) : nullptr) {
        dust->Stop();
        dust->transform()->setPosition(unit->position());
        dust->transform()->TranslateLocal(eng::dir::up * 0.1f);
        dust->Play();
    }
}

void ReleaseFreezeBlock(eng::Ref<eng::GameObject>& block) {
    if (eng::GameObject* go = block.get())
        if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseGoFreezeBlock(go);
    // The reference is cleared even when no ResourceManager took the block back.
    block.reset();
}

void ShowFreezeBlock(eng::Ref<eng::GameObject>& block, int floor, eng::Animator* animator) {
    // The old block goes back first, so a unit frozen twice holds one block at most.
    ReleaseFreezeBlock(block);
    ResourceManager* res = ResourceManager::Instance();
    GameMainManager* main = GameMainManager::Instance();
    if (eng::GameObject* go = res ? res->GetPooledGoFreezeBlock() : nullptr) {
        block = go;
        if (const RoadFloorData* data = main ? main->FindRoadData(floor) : nullptr)
            go->transform()->setLocalPosition(data->GetFreezeBlockPos());
        go->SetActive(true);
    }
    // The animator stops even when no block could be had; Thaw sets the speed back to 1.
    if (animator) animator->speed = 0.f;
}

void Thaw(eng::Ref<eng::GameObject>& block, const eng::Transform* unit, eng::Animator* animator) {
    ReleaseFreezeBlock(block);
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->GetPooledFreezeDisappearFx() : nullptr) {
        fx->transform()->setPosition(unit->position() + eng::dir::up * 0.5f);
        fx->Stop();
        fx->Play();
    }
    if (animator) animator->speed = 1.f;
    PlaySfx(SoundType::FreezeOut);
}

}  // namespace RoadHop
