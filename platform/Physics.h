#pragma once
// Trigger volumes. Each frame (step 2 of the world frame) every pair of active colliders
// of which at least one belongs to a body (a Rigidbody on its object or an ancestor) and
// which do not share that body is tested for overlap. A pair that starts to overlap calls
// OnTriggerEnter once on the active behaviours of both objects (first the object of the
// collider created first); nothing more while they stay overlapped; again after they have
// separated (also through deactivation). Boxes are tested as their world-aligned bounds.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/Component.h"

namespace eng {

class World;

// Marks the object (and its children's colliders) as a moving body.
class Rigidbody : public Component {
public:
    bool isKinematic = true;
};

class Collider : public Component {
public:
    bool enabled = true;
    bool isTrigger = true;
    glm::vec3 center{0.f};

    struct Bounds {
        glm::vec3 min, max, centre;
        float radius;  // < 0 for a box
    };
    virtual Bounds WorldBounds() const = 0;

private:
    friend class Physics;
    const Rigidbody* body_ = nullptr;  // cached attached body
    uint64_t bodyVersion_ = 0;         // hierarchy version the cache was taken at
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};
    Bounds WorldBounds() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Bounds WorldBounds() const override;
};

bool Overlaps(const Collider::Bounds& a, const Collider::Bounds& b);

class Physics {
public:
    void Register(Collider* c) { colliders_.push_back(c); }
    void Step(World& world);
    void Compact();
    size_t colliderCount() const { return colliders_.size(); }

private:
    struct Active {
        Collider* collider;
        const Rigidbody* body;
        Collider::Bounds bounds;
    };
    struct Event {
        Ref<Collider> a, b;
    };
    std::vector<Collider*> colliders_;
    std::vector<Active> active_;
    std::vector<uint64_t> previous_, current_;
    std::vector<Event> events_;
};

}  // namespace eng
