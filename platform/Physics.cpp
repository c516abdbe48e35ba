#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace eng {

namespace {
uint64_t PairKey(const Collider* a, const Collider* b) {
    uint32_t x = static_cast<uint32_t>(a->GetInstanceID()), y = static_cast<uint32_t>(b->GetInstanceID());
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

void Deliver(Collider& self, Collider& other) {
    GameObject* go = self.gameObject();
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (!b || !b->IsAlive() || !b->isActiveAndEnabled()) continue;
        b->OnTriggerEnter(other);
        if (!self.IsAlive() || !other.IsAlive()) return;
    }
}
}  // namespace

Collider::Bounds BoxCollider::WorldBounds() const {
    const Transform* t = transform();
    const glm::vec3 c = t->TransformPoint(center);
    const glm::vec3 half = 0.5f * size * glm::abs(t->lossyScale());
    const glm::mat3 r = glm::mat3_cast(t->rotation());
    glm::vec3 ext{0.f};
    for (int axis = 0; axis < 3; ++axis) ext += glm::abs(r[axis]) * half[axis];
    return {c - ext, c + ext, c, -1.f};
}

Collider::Bounds SphereCollider::WorldBounds() const {
    const Transform* t = transform();
    const glm::vec3 c = t->TransformPoint(center);
    const glm::vec3 s = glm::abs(t->lossyScale());
    const float r = radius * std::max({s.x, s.y, s.z});
    return {c - glm::vec3(r), c + glm::vec3(r), c, r};
}

bool Overlaps(const Collider::Bounds& a, const Collider::Bounds& b) {
    if (a.radius >= 0 && b.radius >= 0) {
        const glm::vec3 d = a.centre - b.centre;
        const float rr = a.radius + b.radius;
        return glm::dot(d, d) <= rr * rr;
    }
    if (a.radius >= 0 || b.radius >= 0) {
        const auto& sphere = a.radius >= 0 ? a : b;
        const auto& box = a.radius >= 0 ? b : a;
        const glm::vec3 closest = glm::clamp(sphere.centre, box.min, box.max);
        const glm::vec3 d = closest - sphere.centre;
        return glm::dot(d, d) <= sphere.radius * sphere.radius;
    }
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void Physics::Step(World& world) {
    active_.clear();
    const uint64_t version = world.hierarchyVersion();
    for (Collider* c : colliders_) {
        if (!c->IsAlive() || !c->enabled || !c->gameObject()->activeInHierarchy()) continue;
        if (c->bodyVersion_ != version) {
            c->body_ = c->gameObject()->GetComponentInParent<Rigidbody>();
            c->bodyVersion_ = version;
        }
        active_.push_back(Active{c, c->body_, c->WorldBounds()});
    }
    current_.clear();
    events_.clear();
    for (size_t i = 0; i < active_.size(); ++i) {
        const Active& a = active_[i];
        for (size_t j = i + 1; j < active_.size(); ++j) {
            const Active& b = active_[j];
            if ((!a.body && !b.body) || a.body == b.body) continue;
            if (!Overlaps(a.bounds, b.bounds)) continue;
            const uint64_t key = PairKey(a.collider, b.collider);
            current_.push_back(key);
            if (!std::binary_search(previous_.begin(), previous_.end(), key))
                events_.push_back(Event{Ref<Collider>(a.collider), Ref<Collider>(b.collider)});
        }
    }
    std::sort(current_.begin(), current_.end());
    std::swap(previous_, current_);
    for (size_t k = 0; k < events_.size(); ++k) {
        Collider* a = events_[k].a.get();
        Collider* b = events_[k].b.get();
        if (!a || !b) continue;
        Deliver(*a, *b);
        a = events_[k].a.get();
        b = events_[k].b.get();
        if (a && b) Deliver(*b, *a);
    }
}

void Physics::Compact() {
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [](Collider* c) { return !c->IsAlive(); }),
                     colliders_.end());
}

}  // namespace eng
