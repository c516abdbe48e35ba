#pragma once
// Trigger volumes. Each frame (step 2 of the world frame) the pairs of active colliders of
// which at least one belongs to a body (a Rigidbody on its object or an ancestor) and which
// do not share that body are tested for overlap. A sweep along one axis of the world visits
// only pairs whose bounds meet on that axis, and a pair of which neither side moved, changed
// shape or body, or became active keeps last frame's answer without a test (a collider's
// bounds are recomputed only after it moved). A pair that starts to overlap calls
// OnTriggerEnter once on the active behaviours of both objects (first the object of the
// collider created first); nothing more while they stay overlapped; again after they have
// separated (also through deactivation). Boxes are tested as their world-aligned bounds.
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Transform.h"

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
    enum class Shape : uint8_t { Box, Sphere };
    explicit Collider(Shape shape) : shape_(shape) {}

private:
    friend class Physics;
    // Read by the steps without a virtual call: every active collider's shape is checked
    // every step.
    const Shape shape_;
    // The collider's transform, kept from registration on: a component never changes object.
    const Transform* transform_ = nullptr;
    // The attached body, kept until the chain of parents or the world's bodies change.
    const Rigidbody* body_ = nullptr;
    uint32_t bodyAncestry_ = 0;
    uint64_t bodySet_ = 0;
    // The world bounds, kept until the pose or the shape change.
    Bounds bounds_{};
    uint32_t boundsPose_ = 0;
    glm::vec3 boundsCenter_{0.f}, boundsExtent_{0.f};
    bool boundsValid_ = false;
    // Whether the centre and extent the kept bounds were made from hold no NaN, so that the
    // same bits there mean the same values.
    bool boundsPlain_ = false;
    // A box's half extent in the world and the rotation and scale it was made from, reused
    // while both are bit for bit the same (a box that only slides).
    glm::quat extentRotation_{0.f, 0.f, 0.f, 0.f};
    glm::vec3 extentScale_{0.f}, extentSize_{0.f}, extentHalf_{0.f};
    bool extentValid_ = false;
    // The physics step in which the collider was last active, and whether it moved (or
    // changed) since the step before.
    uint64_t activeStep_ = 0;
    bool moved_ = false;
    // Whether the object is active in the hierarchy, as the world last told, and whether the
    // collider is on the list of those the steps walk.
    bool awake_ = false;
    bool listed_ = false;
    uint64_t seq_ = 0;  // creation order
    uint32_t sweepSlot_ = 0;  // where the collider's span is in the sweep order
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    glm::vec3 size{1.f};
    Bounds WorldBounds() const override;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;
    Bounds WorldBounds() const override;
};

bool Overlaps(const Collider::Bounds& a, const Collider::Bounds& b);

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    float distance = 0.f;
};

class Physics {
public:
    void Register(Collider* c);
    // The world tells whenever the object of a collider may have become active or inactive in
    // the hierarchy, so that the steps walk only colliders that can meet something.
    void ActivityChanged(Collider* c, bool awake);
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
    // An overlapping pair, the first collider the one created first. The pointers stay valid
    // while the pair is kept: Compact drops pairs with a destroyed side before it is freed.
    struct Contact {
        uint64_t key;
        Collider* a;
        Collider* b;
    };
    struct Event {
        Ref<Collider> a, b;
        uint64_t seqA, seqB;  // the pair's creation order, for delivery in that order
    };
    template <class T>
    static bool SameBits(const T& x, const T& y) {
        return std::memcmp(&x, &y, sizeof(T)) == 0;
    }
    // The kept body and bounds hold until the tests below find them stale; the checks are
    // inline because every active collider takes them every step.
    static bool BodyStale(const Collider& c, uint64_t bodySet) {
        return c.bodySet_ != bodySet || c.bodyAncestry_ != c.transform_->ancestryChangeCount();
    }
    // What the bounds are made from besides the pose (a box's size, a sphere's radius).
    static glm::vec3 ShapeExtent(const Collider& c) {
        return c.shape_ == Collider::Shape::Box ? static_cast<const BoxCollider&>(c).size
                                                : glm::vec3(static_cast<const SphereCollider&>(c).radius, 0.f, 0.f);
    }
    static bool BoundsStale(const Collider& c, glm::vec3 extent) {
        return !c.boundsValid_ || c.boundsPose_ != c.transform_->worldChangeCount() || c.boundsCenter_ != c.center ||
               c.boundsExtent_ != extent;
    }
    // The common case of a step, in full: a collider active in the step before of which
    // nothing the bounds and the body are made from has changed.
    static bool Unchanged(const Collider& c, uint64_t step, uint64_t bodySet) {
        const Transform* t = c.transform_;
        if (c.activeStep_ + 1 != step || c.bodySet_ != bodySet || !c.boundsPlain_ ||
            c.boundsPose_ != t->worldChangeCount() || c.bodyAncestry_ != t->ancestryChangeCount() ||
            !SameBits(c.boundsCenter_, c.center))
            return false;
        // A sphere's kept extent is (radius, 0, 0).
        return c.shape_ == Collider::Shape::Box ? SameBits(c.boundsExtent_, static_cast<const BoxCollider&>(c).size)
                                                : SameBits(c.boundsExtent_.x, static_cast<const SphereCollider&>(c).radius);
    }
    // Everything else: a collider newly active, or one whose body or bounds may have changed.
    [[gnu::noinline]] void Revisit(Collider& c);
    static void LookUpBody(Collider& c, uint64_t bodySet);
    // Reads the bounds again; true when they differ from the kept ones.
    static bool RefreshBounds(Collider& c, glm::vec3 extent);
    static const Collider::Bounds& BoundsOf(Collider& c);
    static void Deliver(Collider& self, Collider& other);
    void TestPair(Collider* a, Collider* b);
    void CarryUnmovedContacts();
    void Sweep();
    // Puts this step's active colliders in sweep order, choosing the axis again when `judge` is
    // set; some left since the step before when `left` is set, and only those on shifted_ and
    // entering_ moved otherwise.
    void SortSweepOrder(bool judge, bool left);
    void InsertionPass(size_t from);
    glm::vec3 Spread() const;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> awakeColliders_;  // in creation order once sorted
    bool awakeUnsorted_ = false;
    uint64_t nextSeq_ = 1;
    std::vector<Collider*> entering_;  // this step's colliders not active in the step before
    std::vector<Collider*> shifted_;   // and those active in it that moved or changed since
    // This step's active colliders ordered by the bounds' low end on the sweep axis. Kept from
    // step to step with the ends of the colliders that did not move, so that a few colliders
    // moving costs a few swaps.
    struct Span {
        float lo, hi;  // the bounds on the sweep axis
        Collider* collider;
    };
    std::vector<Span> sweep_;
    int axis_ = 1;
    uint64_t step_ = 1;  // a collider never active has activeStep_ 0, two steps behind
    uint64_t bodySet_ = 1;
    std::vector<Contact> previous_, current_;  // sorted by key
    std::vector<Event> events_;
};

}  // namespace eng
