/*
 * Builds the particle effects of stage play in two ways. CreateEffectTemplates registers prefabs,
 * from which copies can be made, while PlaceSharedEffects puts single effects straight into the
 * world and returns pointers to them. Both describe an effect by an EffectLook and leave the
 * building to AddEffect.
 */
#include "app/scene/EffectTemplates.h"

#include <string>

#include "app/scene/SceneShapes.h"

namespace scene {

namespace {
const eng::Prefab* EffectTemplate(eng::World& world, const std::string& name, EffectLook look) {
    // The builder holds its own copies of name and look, so it does not depend on this call's
    // parameters, which end when it returns.
    return world.resources().AddPrefab(
        name, [name, look](eng::World& w) { return AddEffect(w, nullptr, name, look)->gameObject(); },
        "Prefabs/Fx/" + name);
}
}  // namespace

EffectTemplates CreateEffectTemplates(eng::World& world) {
    EffectTemplates t;
    t.gainItem = EffectTemplate(world, "FxGainItem", {0.8f, false, false, 40.f, Rgb(255, 255, 200)});
    t.gainCoin = EffectTemplate(world, "FxGainCoin", {0.8f, false, false, 40.f, Rgb(255, 210, 60)});
    t.freezeDisappear = EffectTemplate(world, "FxFreezeDisappear", {0.8f, false, false, 60.f, Rgb(190, 230, 255)});
    t.hitRacer = EffectTemplate(world, "FxHitRacer", {0.5f, false, false, 50.f, Rgb(255, 250, 220)});
    t.coinFirework = EffectTemplate(world, "FxCoinFirework", {1.2f, false, false, 80.f, Rgb(255, 220, 80)});
    return t;
}

SharedEffects PlaceSharedEffects(eng::World& world, eng::Transform* parent) {
    SharedEffects fx;
    fx.explosion = AddEffect(world, parent, "FxExplosion", {0.8f, false, false, 120.f, Rgb(255, 160, 60)});
    // Each flake takes five seconds to drift down the view.
    fx.snowFalling = AddEffect(world, parent, "FxSnowFalling", {5.f, true, true, 30.f, Rgb(255, 255, 255), 5.f});
    // Raised eight units above the parent, so the flakes have a height to drift down from.
    fx.snowFalling->transform()->setLocalPosition({0.f, 8.f, 0.f});
    // It celebrates for as long as the result shows; each spark rises, bursts and fades in 1.5 s.
    fx.resultFirework =
        AddEffect(world, parent, "FxResFirework", {2.f, true, false, 60.f, Rgb(255, 120, 200), 1.5f});
    // Placed inactive: whoever shows the result has to activate it first.
    fx.resultFirework->gameObject()->SetActive(false);
    eng::GameObject* dust = world.CreateGameObject("FxDust", parent);
    // The index is both the place in the list and the number in the name, so playerDust[2] is
    // PlayerDust2, the last of three.
    for (int i = 0; i < kPlayerDustCount; ++i)
        fx.playerDust.push_back(AddEffect(world, dust->transform(), "PlayerDust" + std::to_string(i),
                                          {0.4f, false, false, 20.f, Rgb(230, 220, 200)}));
    for (int i = 0; i < kEnemyDustCount; ++i)
        fx.enemyDust.push_back(AddEffect(world, dust->transform(), "EnemyDust" + std::to_string(i),
                                         {0.4f, false, false, 20.f, Rgb(230, 220, 200)}));
    return fx;
}

}  // namespace scene
