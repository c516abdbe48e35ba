/*
 * Builds scene objects, caches whether each is active in the hierarchy, and passes changes of
 * activity, enabled state and components on to the World. The cached answer holds only while the
 * world's hierarchy version stays the same.
 */
#include "platform/GameObject.h"

#include "platform/World.h"

namespace eng {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), activityVersion_(&world.hierarchyVersion_) {
    // The Transform is wired by hand rather than through Attach, so OnComponentAdded is not called
    // for it.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->kind_ = Component::kIsTransform;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::RefreshActive() const {
    const Transform* p = transform_->parent();
    // Asking the parent refreshes its cache too, so the answer climbs through stale ancestors.
    activeCached_ = activeSelf_ && (!p || p->gameObject()->activeInHierarchy());
    activeSeen_ = *activityVersion_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    // Read before the flag flips; the world is given the old state.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    // Bumped before the world is told, so activity read from there on is recomputed.
    world_->BumpHierarchyVersion();
    world_->OnHierarchyActivityMaybeChanged(this, was);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    world_->OnComponentAdded(this, c);
}

Transform* Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& t) const { return gameObject_->CompareTag(t); }

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().OnBehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject()->activeInHierarchy(); }

}  // namespace eng
