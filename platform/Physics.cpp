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

const Rigidbody* Physics::BodyOf(Collider& c, uint64_t bodySet) {
    const uint32_t ancestry = c.transform()->ancestryChangeCount();
    if (c.bodySet_ != bodySet || c.bodyAncestry_ != ancestry) {
        c.body_ = c.gameObject()->GetComponentInParent<Rigidbody>();
        c.bodySet_ = bodySet;
        c.bodyAncestry_ = ancestry;
    }
    return c.body_;
}

const Collider::Bounds& Physics::BoundsOf(Collider& c) {
    const uint32_t pose = c.transform()->worldChangeCount();
    const glm::vec3 extent = c.ShapeExtent();
    if (!c.boundsValid_ || c.boundsPose_ != pose || c.boundsCenter_ != c.center || c.boundsExtent_ != extent) {
        c.bounds_ = c.WorldBounds();
        c.boundsPose_ = pose;
        c.boundsCenter_ = c.center;
        c.boundsExtent_ = extent;
        c.boundsValid_ = true;
    }
    return c.bounds_;
}

void Physics::TestPair(const Active& a, uint32_t ia, const Active& b, uint32_t ib) {
    if (a.body == b.body) return;
    if (!Overlaps(a.bounds, b.bounds)) return;
    if (ia > ib) return TestPair(b, ib, a, ia);
    const uint64_t key = PairKey(a.collider, b.collider);
    current_.push_back(key);
    if (!std::binary_search(previous_.begin(), previous_.end(), key))
        events_.push_back(Event{Ref<Collider>(a.collider), Ref<Collider>(b.collider),
                                (static_cast<uint64_t>(ia) << 32) | ib});
}

void Physics::Step(World& world) {
    (void)world;
    active_.clear();
    bodies_.clear();
    for (Collider* c : colliders_) {
        if (!c->IsAlive() || !c->enabled || !c->gameObject()->activeInHierarchy()) continue;
        const Rigidbody* body = BodyOf(*c, bodySet_);
        if (body) bodies_.push_back(static_cast<uint32_t>(active_.size()));
        active_.push_back(Active{c, body, BoundsOf(*c)});
    }
    current_.clear();
    events_.clear();
    // Only pairs with a body can meet: each body collider against every other collider,
    // visiting a pair of two bodies once.
    for (size_t k = 0; k < bodies_.size(); ++k) {
        const uint32_t ib = bodies_[k];
        const Active& b = active_[ib];
        const glm::vec3 lo = b.bounds.min, hi = b.bounds.max;
        for (uint32_t j = 0; j < active_.size(); ++j) {
            const Active& o = active_[j];
            // Every shape lies inside its bounds, so bounds apart rule the pair out at once.
            if (o.bounds.min.x > hi.x || o.bounds.max.x < lo.x || o.bounds.min.y > hi.y || o.bounds.max.y < lo.y ||
                o.bounds.min.z > hi.z || o.bounds.max.z < lo.z)
                continue;
            if (j == ib || (o.body && j < ib)) continue;
            TestPair(b, ib, o, j);
        }
    }
    std::sort(current_.begin(), current_.end());
    std::swap(previous_, current_);
    std::sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) { return x.order < y.order; });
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
