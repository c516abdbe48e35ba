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

namespace {
// The distance along the unit ray to where it enters the shape; none when it misses or
// starts inside.
bool EntryDistance(const Collider::Bounds& b, glm::vec3 origin, glm::vec3 dir, float& distance) {
    if (b.radius >= 0.f) {
        const glm::vec3 m = origin - b.centre;
        const float c = glm::dot(m, m) - b.radius * b.radius;
        if (c <= 0.f) return false;
        const float half = glm::dot(m, dir);
        if (half >= 0.f) return false;  // outside and pointing away
        const float disc = half * half - c;
        if (disc < 0.f) return false;
        distance = -half - std::sqrt(disc);
        return true;
    }
    if (glm::all(glm::greaterThan(origin, b.min)) && glm::all(glm::lessThan(origin, b.max))) return false;
    float enter = 0.f, exit = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        if (dir[axis] == 0.f) {
            if (origin[axis] < b.min[axis] || origin[axis] > b.max[axis]) return false;
            continue;
        }
        float t0 = (b.min[axis] - origin[axis]) / dir[axis], t1 = (b.max[axis] - origin[axis]) / dir[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    distance = enter;
    return true;
}
}  // namespace

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask, RaycastHit* hit) {
    const float length = glm::length(direction);
    if (!(length > 0.f) || !(maxDistance >= 0.f)) return false;
    const glm::vec3 dir = direction / length;
    Collider* nearest = nullptr;
    float best = maxDistance;
    for (Collider* c : colliders_) {
        if (!c->IsAlive() || !c->enabled || !c->gameObject()->activeInHierarchy()) continue;
        if ((layerMask & static_cast<int>(1u << (static_cast<unsigned>(c->gameObject()->layer) & 31u))) == 0) continue;
        float distance = 0.f;
        if (!EntryDistance(BoundsOf(*c), origin, dir, distance) || distance > best) continue;
        if (nearest && distance == best) continue;  // a tie goes to the collider created first
        nearest = c;
        best = distance;
    }
    if (!nearest) return false;
    if (hit) *hit = RaycastHit{nearest, origin + dir * best, best};
    return true;
}

void Physics::Compact() {
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [](Collider* c) { return !c->IsAlive(); }),
                     colliders_.end());
}

}  // namespace eng
