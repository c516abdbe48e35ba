#pragma once
// Small helpers for authoring scene content in code: objects with a simple drawable shape,
// trigger volumes and particle effects, and the shared materials they are tinted with.
#include <string>

#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/World.h"

namespace scene {

// A child object drawing one shape of the given size, raised by `offset`, tinted by `material`.
eng::GameObject* AddShape(eng::World& world, eng::Transform* parent, const std::string& name, eng::MeshShape shape,
                          glm::vec3 size, glm::vec3 offset, eng::Material* material);

// A shared material of the world, found by name or made with the colour.
eng::Material* SharedMaterial(eng::World& world, const std::string& name, eng::Color color);

eng::SphereCollider* AddSphereTrigger(eng::GameObject* go, float radius, glm::vec3 center);
eng::BoxCollider* AddBoxTrigger(eng::GameObject* go, glm::vec3 size, glm::vec3 center);

struct EffectLook {
    float duration = 1.f;
    bool looping = false;
    bool playOnAwake = false;
    float emissionRate = 10.f;
    eng::Color color = eng::Color::White();
    // How long each particle shows. A one-shot effect releases all its particles at Play and
    // they fade out as it stops, so 0 means the effect's duration; a looping effect renews
    // its particles on their own cycle and says it.
    float startLifetime = 0.f;
};
// An object carrying a particle effect.
eng::ParticleSystem* AddEffect(eng::World& world, eng::Transform* parent, const std::string& name,
                               const EffectLook& look);

eng::Color Rgb(int r, int g, int b);

}  // namespace scene
