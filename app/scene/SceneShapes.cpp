/*
 * Builds small pieces of scene content in a given world. The shape and effect helpers create a
 * child object under the given parent, attach one component and copy the caller's values into it,
 * while the trigger helpers add a collider to an object that already exists. Materials are looked
 * up by name in the world's resources, so shapes built separately can share one.
 */
#include "app/scene/SceneShapes.h"

namespace scene {

eng::GameObject* AddShape(eng::World& world, eng::Transform* parent, const std::string& name, eng::MeshShape shape,
                          glm::vec3 size, glm::vec3 offset, eng::Material* material) {
    eng::GameObject* go = world.CreateGameObject(name, parent);
    auto* renderer = go->AddComponent<eng::MeshRenderer>();
    renderer->shape = shape;
    renderer->size = size;
    renderer->offset = offset;
    // The offset above went to the renderer, not the transform, so a caller may pass zero and
    // place the object itself, as AddBody does.
    renderer->setSharedMaterial(material);
    return go;
}

eng::Material* SharedMaterial(eng::World& world, const std::string& name, eng::Color color) {
    // The first caller's colour wins: on a name match, `color` is ignored.
    for (const auto& m : world.resources().materials())
        if (m->name == name) return m.get();
    return world.resources().AddMaterial(name, color);
}

eng::SphereCollider* AddSphereTrigger(eng::GameObject* go, float radius, glm::vec3 center) {
    auto* collider = go->AddComponent<eng::SphereCollider>();
    collider->isTrigger = true;
    collider->radius = radius;
    collider->center = center;
    return collider;
}

eng::BoxCollider* AddBoxTrigger(eng::GameObject* go, glm::vec3 size, glm::vec3 center) {
    auto* collider = go->AddComponent<eng::BoxCollider>();
    collider->isTrigger = true;
    collider->size = size;
    collider->center = center;
    return collider;
}

eng::ParticleSystem* AddEffect(eng::World& world, eng::Transform* parent, const std::string& name,
                               const EffectLook& look) {
    eng::GameObject* go = world.CreateGameObject(name, parent);
    auto* fx = go->AddComponent<eng::ParticleSystem>();
    fx->duration = look.duration;
    fx->looping = look.looping;
    fx->playOnAwake = look.playOnAwake;
    fx->emissionRate = look.emissionRate;
    fx->startColor = look.color;
    // Every particle shows from the moment the effect plays.
    fx->startDelay = 0.f;
    // Zero or less falls back to the duration, for looping effects too.
    fx->startLifetime = look.startLifetime > 0.f ? look.startLifetime : look.duration;
    return fx;
}

// Channels are not clamped: 255 gives 1, 51 gives 0.2. Alpha is fixed at 1.
eng::Color Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f, 1.f};
}

}  // namespace scene
