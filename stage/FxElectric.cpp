/*
 * Runs one tile's electric effect: Init attaches it to the tile, Update follows the thunder
 * countdown and crackle strength held by GameMainManager, OnThunder plays the strike, and Release
 * hands the effect back to ResourceManager.
 */
#include "stage/FxElectric.h"

#include "platform/GameObject.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/RoadUnit.h"

void FxElectric::Init(RoadUnit* parentRoad) {
    if (parentRoad) transform()->SetParent(parentRoad->transform(), false);
    transform()->setLocalPosition({0.f, -0.5f, 0.f});
    transform()->setLocalEulerAngles(glm::vec3(0.f));
    gameObject()->SetActive(true);
    GameMainManager* main = GameMainManager::Instance();
    // A tile shown with 0.6 s left starts with its warning on; a reused effect with 3 s left
    // starts with it off.
    EnableWarning(main && main->RemainThunderTime() <= GameConfig::TurnderWarningDuration);
}

void FxElectric::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main) return;
    if (main->RemainThunderTime() <= GameConfig::TurnderWarningDuration) EnableWarning(true);
    if (eng::ParticleSystem* loop = FxElecLoop.get()) loop->emissionRate = main->FxElecLoopValue();
}

bool FxElectric::IsWarning() const {
    eng::ParticleSystem* warning = FxElecWarning.get();
    return warning && warning->gameObject()->activeSelf();
}

void FxElectric::EnableWarning(bool enable) {
    eng::ParticleSystem* warning = FxElecWarning.get();
    // Update asks for the warning on every frame of the last second, so an unchanged state returns
    // here instead of restarting the particles.
    if (!warning || warning->gameObject()->activeSelf() == enable) return;
    if (enable) {
        warning->Stop();
        warning->Play();
    }
    warning->gameObject()->SetActive(enable);
}

void FxElectric::OnThunder() {
    EnableWarning(false);
    if (eng::ParticleSystem* strike = FxExplosion.get()) {
        strike->Stop();
        strike->Play();
    }
}

void FxElectric::Release() {
    EnableWarning(false);
    transform()->SetParent(nullptr, true);
    gameObject()->SetActive(false);
    if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseFxElectric(this);
}
