#pragma once
// The units' authored content: one player template per character of the character table,
// the chaser models of every theme (registered under "Prefabs/Enemies/Theme{0}/{1}"), the
// enemy and sheep icons ("Image/UnitIcons/EnemyIcon/{0}", with "_Freeze" variants), the
// sheep template and the racers placed in the scene.
#include <string>
#include <vector>

#include "platform/World.h"

class RaceUnit;

namespace scene {

// Player templates, index = character number - 1.
std::vector<const eng::Prefab*> CreatePlayerTemplates(eng::World& world, int characterCount);

// Every model in every theme 1 to 7, and the icons of every model plus the sheep icons.
void RegisterEnemyTemplates(eng::World& world, const std::vector<std::string>& models);
void RegisterUnitIcons(eng::World& world, const std::vector<std::string>& models);

const eng::Prefab* CreateSheepTemplate(eng::World& world);

// Racers placed under `parent`, as many as asked.
std::vector<RaceUnit*> PlaceRacers(eng::World& world, eng::Transform* parent, int count);

}  // namespace scene
