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

// The bounds' arithmetic, shared by WorldBounds and the steps so that both give the same bits.
glm::vec3 BoxHalfExtent(glm::vec3 size, const glm::quat& rotation, glm::vec3 scale) {
    const glm::vec3 half = 0.5f * size * glm::abs(scale);
    const glm::mat3 r = glm::mat3_cast(rotation);
    glm::vec3 ext{0.f};
    for (int axis = 0; axis < 3; ++axis) ext += glm::abs(r[axis]) * half[axis];
    return ext;
}

float SphereWorldRadius(float radius, glm::vec3 scale) {
    const glm::vec3 s = glm::abs(scale);
    return radius * std::max({s.x, s.y, s.z});
}

// False whenever a NaN is among them (and for opposite infinities too, which only costs a
// closer look).
bool AllNumbers(glm::vec3 a, glm::vec3 b) {
    const float sum = a.x + a.y + a.z + b.x + b.y + b.z;
    return sum == sum;
}
}  // namespace

Collider::Bounds BoxCollider::WorldBounds() const {
    const Transform* t = transform();
    const glm::vec3 c = t->TransformPoint(center);
    const glm::vec3 ext = BoxHalfExtent(size, t->rotation(), t->lossyScale());
    return {c - ext, c + ext, c, -1.f};
}

Collider::Bounds SphereCollider::WorldBounds() const {
    const Transform* t = transform();
    const glm::vec3 c = t->TransformPoint(center);
    const float r = SphereWorldRadius(radius, t->lossyScale());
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

void Physics::Deliver(Collider& self, Collider& other) {
    GameObject* go = self.gameObject();
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Behaviour* b = comps[i]->AsBehaviour();
        if (!b || !b->IsAlive() || !b->isActiveAndEnabled()) continue;
        b->OnTriggerEnter(other);
        if (!self.IsAlive() || !other.IsAlive()) return;
    }
}

void Physics::LookUpBody(Collider& c, uint64_t bodySet) {
    c.body_ = nullptr;
    // The type flags found when each component was added stand in for a cast per component.
    for (const Transform* t = c.transform_; t && !c.body_; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if ((comp->kind_ & Component::kIsRigidbody) && comp->IsAlive()) {
                c.body_ = static_cast<const Rigidbody*>(comp.get());
                break;
            }
    c.bodySet_ = bodySet;
    c.bodyAncestry_ = c.transform_->ancestryChangeCount();
}

bool Physics::RefreshBounds(Collider& c, glm::vec3 extent) {
    const Transform* t = c.transform_;
    const glm::vec3 centre = t->TransformPoint(c.center);
    Collider::Bounds b;
    if (c.shape_ == Collider::Shape::Box) {
        const glm::quat rotation = t->rotation();
        const glm::vec3 scale = t->lossyScale();
        if (!c.extentValid_ || !SameBits(rotation, c.extentRotation_) || !SameBits(scale, c.extentScale_) ||
            !SameBits(extent, c.extentSize_)) {
            c.extentHalf_ = BoxHalfExtent(extent, rotation, scale);
            c.extentRotation_ = rotation;
            c.extentScale_ = scale;
            c.extentSize_ = extent;
            c.extentValid_ = true;
        }
        b = {centre - c.extentHalf_, centre + c.extentHalf_, centre, -1.f};
    } else {
        const float r = SphereWorldRadius(extent.x, t->lossyScale());
        b = {centre - glm::vec3(r), centre + glm::vec3(r), centre, r};
    }
    // A pose change that leaves the bounds as they were (a sphere turning in place) moves nothing.
    const bool changed = !c.boundsValid_ || b.min != c.bounds_.min || b.max != c.bounds_.max ||
                         b.centre != c.bounds_.centre || b.radius != c.bounds_.radius;
    c.bounds_ = b;
    c.boundsPose_ = t->worldChangeCount();
    c.boundsCenter_ = c.center;
    c.boundsExtent_ = extent;
    c.boundsValid_ = true;
    c.boundsPlain_ = AllNumbers(c.center, extent);
    return changed;
}

const Collider::Bounds& Physics::BoundsOf(Collider& c) {
    const glm::vec3 extent = ShapeExtent(c);
    if (BoundsStale(c, extent)) RefreshBounds(c, extent);
    return c.bounds_;
}

void Physics::Revisit(Collider& c) {
    const bool entered = c.activeStep_ + 1 != step_;
    bool changed = false;
    if (BodyStale(c, bodySet_)) {
        LookUpBody(c, bodySet_);
        changed = true;
    }
    const glm::vec3 extent = ShapeExtent(c);
    if (BoundsStale(c, extent) && RefreshBounds(c, extent)) changed = true;
    c.activeStep_ = step_;
    c.moved_ = changed || entered;
    if (entered) {
        entering_.push_back(&c);
    } else if (changed) {
        shifted_.push_back(&c);
    }
}

void Physics::Register(Collider* c) {
    c->seq_ = nextSeq_++;
    c->transform_ = c->transform();
    colliders_.push_back(c);
    // Every per-step list holds at most one entry per collider (contacts rarely more), so
    // growing them here, where objects are made, keeps steady frames off the heap.
    if (sweep_.capacity() < colliders_.size()) {
        const size_t n = std::max<size_t>(64, 2 * colliders_.size());
        awakeColliders_.reserve(n);
        entering_.reserve(n);
        shifted_.reserve(n);
        sweep_.reserve(n);
        previous_.reserve(n);
        current_.reserve(n);
        events_.reserve(n);
    }
}

void Physics::ActivityChanged(Collider* c, bool awake) {
    c->awake_ = awake;
    if (!awake || c->listed_) return;
    c->listed_ = true;
    awakeColliders_.push_back(c);
    awakeUnsorted_ = true;
}

void Physics::TestPair(Collider* a, Collider* b) {
    if (a->seq_ > b->seq_) std::swap(a, b);
    if (!Overlaps(a->bounds_, b->bounds_)) return;
    const uint64_t key = PairKey(a, b);
    current_.push_back(Contact{key, a, b});
    const auto was = std::lower_bound(previous_.begin(), previous_.end(), key,
                                      [](const Contact& k, uint64_t v) { return k.key < v; });
    if (was == previous_.end() || was->key != key)
        events_.push_back(Event{Ref<Collider>(a), Ref<Collider>(b), a->seq_, b->seq_});
}

// Two colliders that both kept their bounds, body and activity overlap exactly as they did.
void Physics::CarryUnmovedContacts() {
    for (const Contact& k : previous_)
        if (k.a->activeStep_ == step_ && k.b->activeStep_ == step_ && !k.a->moved_ && !k.b->moved_)
            current_.push_back(k);
}

// How far apart this step's active colliders lie along each axis, by their centres.
glm::vec3 Physics::Spread() const {
    float loX = INFINITY, loY = INFINITY, loZ = INFINITY, hiX = -INFINITY, hiY = -INFINITY, hiZ = -INFINITY;
    bool any = false;
    for (const Collider* c : awakeColliders_) {
        if (c->activeStep_ != step_) continue;
        const glm::vec3 centre = c->bounds_.centre;
        loX = std::min(loX, centre.x);
        hiX = std::max(hiX, centre.x);
        loY = std::min(loY, centre.y);
        hiY = std::max(hiY, centre.y);
        loZ = std::min(loZ, centre.z);
        hiZ = std::max(hiZ, centre.z);
        any = true;
    }
    return any ? glm::vec3(hiX - loX, hiY - loY, hiZ - loZ) : glm::vec3(0.f);
}

// Last step's order with the colliders no longer active left out, the ends of those that moved
// read again and those newly active added, re-sorted by insertion (nearly sorted already); the
// sweep axis follows the widest spread of the colliders' centres, changing only when another
// axis is clearly wider. While none left, the spans of those that moved are found through their
// slots instead of a pass over all.
void Physics::SortSweepOrder(bool judge, bool left) {
    bool resort = false;
    if (judge) {
        const glm::vec3 spread = Spread();
        int widest = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (spread[axis] > spread[widest]) widest = axis;
        resort = spread[widest] > 2.f * spread[axis_];
        if (resort) axis_ = widest;
    }
    const int axis = axis_;
    // The spans before the first that changed are in order among themselves.
    size_t from = 1;
    if (resort || left) {
        size_t kept = 0;
        for (size_t i = 0; i < sweep_.size(); ++i) {
            Span s = sweep_[i];
            Collider* c = s.collider;
            if (c->activeStep_ != step_) continue;
            if (c->moved_ || resort) {
                s.lo = c->bounds_.min[axis];
                s.hi = c->bounds_.max[axis];
            }
            c->sweepSlot_ = static_cast<uint32_t>(kept);
            sweep_[kept++] = s;
        }
        sweep_.resize(kept);
    } else {
        from = sweep_.size();
        for (Collider* c : shifted_) {
            Span& s = sweep_[c->sweepSlot_];
            s.lo = c->bounds_.min[axis];
            s.hi = c->bounds_.max[axis];
            from = std::min<size_t>(from, c->sweepSlot_);
        }
    }
    for (Collider* c : entering_) {
        c->sweepSlot_ = static_cast<uint32_t>(sweep_.size());
        sweep_.push_back(Span{c->bounds_.min[axis], c->bounds_.max[axis], c});
    }
    if (resort) {
        std::sort(sweep_.begin(), sweep_.end(), [](const Span& x, const Span& y) { return x.lo < y.lo; });
        for (size_t i = 0; i < sweep_.size(); ++i) sweep_[i].collider->sweepSlot_ = static_cast<uint32_t>(i);
    } else {
        InsertionPass(std::max<size_t>(from, 1));
    }
}

void Physics::InsertionPass(size_t from) {
    Span* spans = sweep_.data();
    const size_t n = sweep_.size();
    if (from >= n) return;
    float before = spans[from - 1].lo;
    for (size_t i = from; i < n; ++i) {
        const float lo = spans[i].lo;
        if (!(lo < before)) {
            before = lo;
            continue;
        }
        const Span v = spans[i];
        size_t j = i;
        for (; j > 0 && lo < spans[j - 1].lo; --j) {
            spans[j] = spans[j - 1];
            spans[j].collider->sweepSlot_ = static_cast<uint32_t>(j);
        }
        spans[j] = v;
        v.collider->sweepSlot_ = static_cast<uint32_t>(j);
        // The largest low end so far stays where it was, at i now.
        before = spans[i].lo;
    }
}

// Walks the colliders in sweep order, each against those after it whose bounds start before
// its own end on the axis; a pair is tested only when one side moved and a body is involved.
void Physics::Sweep() {
    const Span* spans = sweep_.data();
    const size_t n = sweep_.size();
    for (size_t i = 0; i < n; ++i) {
        Collider* a = spans[i].collider;
        const float hi = spans[i].hi;
        const bool aMoved = a->moved_;
        const Rigidbody* aBody = a->body_;
        const Collider::Bounds& ab = a->bounds_;
        for (size_t j = i + 1; j < n && spans[j].lo <= hi; ++j) {
            Collider* b = spans[j].collider;
            if (!aMoved && !b->moved_) continue;
            if ((!aBody && !b->body_) || aBody == b->body_) continue;
            // Every shape lies inside its bounds, so bounds apart rule the pair out at once.
            const Collider::Bounds& bb = b->bounds_;
            if (bb.min.x > ab.max.x || bb.max.x < ab.min.x || bb.min.y > ab.max.y || bb.max.y < ab.min.y ||
                bb.min.z > ab.max.z || bb.max.z < ab.min.z)
                continue;
            TestPair(a, b);
        }
    }
}

void Physics::Step(World& world) {
    (void)world;
    ++step_;
    if (awakeUnsorted_) {
        // Colliders woken since the last step join at the end; a few swaps put them in place.
        for (size_t i = 1; i < awakeColliders_.size(); ++i) {
            Collider* v = awakeColliders_[i];
            size_t j = i;
            for (; j > 0 && v->seq_ < awakeColliders_[j - 1]->seq_; --j) awakeColliders_[j] = awakeColliders_[j - 1];
            awakeColliders_[j] = v;
        }
        awakeUnsorted_ = false;
    }
    entering_.clear();
    shifted_.clear();
    Collider** awake = awakeColliders_.data();
    const size_t listed = awakeColliders_.size();
    const uint64_t step = step_, bodySet = bodySet_;
    size_t kept = 0, active = 0;
    for (size_t i = 0; i < listed; ++i) {
        Collider* c = awake[i];
        if (!c->IsAlive() || !c->awake_) {
            c->listed_ = false;
            continue;
        }
        awake[kept++] = c;
        if (!c->enabled) continue;
        ++active;
        if (Unchanged(*c, step, bodySet)) {
            c->activeStep_ = step;
            c->moved_ = false;
            continue;
        }
        Revisit(*c);
    }
    awakeColliders_.resize(kept);
    // Last step's spans are those of the colliders active in it, so one of them is no longer
    // active exactly when the counts disagree.
    const bool left = sweep_.size() + entering_.size() != active;
    // Nothing moved, came or went: every contact stays as it was and none begins.
    if (!left && entering_.empty() && shifted_.empty()) return;
    current_.clear();
    events_.clear();
    CarryUnmovedContacts();
    const size_t carried = current_.size();
    // Which axis sweeps best changes slowly, so it is judged again only now and then and
    // whenever colliders came or went; the contacts found do not depend on it.
    SortSweepOrder(left || !entering_.empty() || (step & 15) == 0, left);
    Sweep();
    // The carried contacts keep last step's order; only new ones call for a sort.
    if (current_.size() != carried)
        std::sort(current_.begin(), current_.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    std::swap(previous_, current_);
    if (events_.size() > 1)
        std::sort(events_.begin(), events_.end(),
                  [](const Event& x, const Event& y) { return x.seqA != y.seqA ? x.seqA < y.seqA : x.seqB < y.seqB; });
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
    auto dead = [](const Collider* c) { return !c->IsAlive(); };
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), dead), colliders_.end());
    sweep_.erase(std::remove_if(sweep_.begin(), sweep_.end(), [&](const Span& e) { return dead(e.collider); }),
                 sweep_.end());
    for (size_t i = 0; i < sweep_.size(); ++i) sweep_[i].collider->sweepSlot_ = static_cast<uint32_t>(i);
    awakeColliders_.erase(std::remove_if(awakeColliders_.begin(), awakeColliders_.end(), dead), awakeColliders_.end());
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                   [&](const Contact& k) { return dead(k.a) || dead(k.b); }),
                    previous_.end());
}

}  // namespace eng
