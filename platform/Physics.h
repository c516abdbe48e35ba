#pragma once
// Trigger volumes. Each frame (step 2 of the world frame) every pair of active colliders
// of which at least one belongs to a body (a Rigidbody on its object or an ancestor) and
// which do not share that body is tested for overlap (pairs of two volumes without a body
// are never visited; a collider's bounds are recomputed only after it moved). A pair that starts to overlap calls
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

protected:
    // What the bounds are made from besides the pose (a box's size, a sphere's radius).
    virtual glm::vec3 ShapeExtent() const = 0;

private:
    friend class Physics;
    // The attached body, kept until the chain of parents or the world's bodies change.
    const Rigidbody* body_ = nullptr;
    uint32_t bodyAncestry_ = 0;
    uint64_t bodySet_ = 0;
    // The world bounds, kept until the pose or the shape change.
    Bounds bounds_{};
    uint32_t boundsPose_ = 0;
    glm::vec3 boundsCenter_{0.f}, boundsExtent_{0.f};
    bool boundsValid_ = false;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};
    Bounds WorldBounds() const override;

protected:
    glm::vec3 ShapeExtent() const override { return size; }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Bounds WorldBounds() const override;

protected:
    glm::vec3 ShapeExtent() const override { return glm::vec3(radius, 0.f, 0.f); }
};

bool Overlaps(const Collider::Bounds& a, const Collider::Bounds& b);

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    float distance = 0.f;
};

class Physics {
public:
    void Register(Collider* c) { colliders_.push_back(c); }
    // A Rigidbody was added or destroyed somewhere: every collider looks its body up again.
    void BodiesChanged() { ++bodySet_; }
    void Step(World& world);
    void Compact();
    size_t colliderCount() const { return colliders_.size(); }
    // The nearest active, enabled collider whose object's layer bit (1 << layer) is in
    // layerMask and which the ray meets within maxDistance. Boxes are met as their
    // world-aligned bounds; a collider the ray starts inside is not met (a caster's own
    // collider does not block it). A zero direction meets nothing.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask, RaycastHit* hit = nullptr);

private:
    struct Active {
        Collider* collider;
        const Rigidbody* body;
        Collider::Bounds bounds;
    };
    struct Event {
        Ref<Collider> a, b;
        uint64_t order;  // the pair's positions in creation order, for delivery in that order
    };
    static const Rigidbody* BodyOf(Collider& c, uint64_t bodySet);
    static const Collider::Bounds& BoundsOf(Collider& c);
    void TestPair(const Active& a, uint32_t ia, const Active& b, uint32_t ib);
    std::vector<Collider*> colliders_;
    std::vector<Active> active_;
    std::vector<uint32_t> bodies_;  // positions in active_ of colliders with a body
    uint64_t bodySet_ = 1;
    std::vector<uint64_t> previous_, current_;
    std::vector<Event> events_;
};

}  // namespace eng
