#pragma once
// The effects of stage play: templates of the pooled effects, the shared explosion,
// falling-snow and result-firework effects, and the landing-dust rings.
#include <vector>

#include "platform/Presentation.h"
#include "platform/World.h"

namespace scene {

struct EffectTemplates {
    const eng::Prefab* gainItem = nullptr;
    const eng::Prefab* gainCoin = nullptr;
    const eng::Prefab* freezeDisappear = nullptr;
    const eng::Prefab* hitRacer = nullptr;
    const eng::Prefab* coinFirework = nullptr;
};
EffectTemplates CreateEffectTemplates(eng::World& world);

struct SharedEffects {
    eng::ParticleSystem* explosion = nullptr;
    eng::ParticleSystem* snowFalling = nullptr;
    eng::ParticleSystem* resultFirework = nullptr;
    std::vector<eng::ParticleSystem*> playerDust;
    std::vector<eng::ParticleSystem*> enemyDust;
};
inline constexpr int kPlayerDustCount = 3;
inline constexpr int kEnemyDustCount = 8;
// Placed under `parent`.
SharedEffects PlaceSharedEffects(eng::World& world, eng::Transform* parent);

}  // namespace scene
