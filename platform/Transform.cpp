/*
 * Converts between Euler angles and quaternions and keeps a tree of transforms whose world poses
 * are worked out on demand. Setters store local values and mark the subtree stale; the next read
 * rebuilds the stale chain from the topmost stale ancestor down. World-space setters first convert
 * their argument into the parent's space. Reparenting relinks the child lists, then tells the
 * world, which may run behaviour hooks.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace eng {

namespace {
// fmod keeps the sign, so -90 stays -90 and becomes 270. The last test catches a tiny negative
// such as -1e-9, whose sum with 360 rounds to 360 itself.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    return r;
}
}  // namespace

glm::quat EulerToQuat(glm::vec3 e) {
    const glm::vec3 r = glm::radians(e);
    return glm::angleAxis(r.y, dir::up) * glm::angleAxis(r.x, dir::right) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // R = Ry * Rx * Rz; element (row, col) is m[col][row] in glm.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float m12 = m[2][1];
    // Rounding can push the element just past 1, where asin would return NaN.
    const float sx = std::clamp(-m12, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Within about a quarter degree of x = 90 or -90, y and z turn about the same axis, so z is
    // set to 0 and y takes the whole turn.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);  // m02, m22
        z = std::atan2(m[0][1], m[1][1]);  // m10, m11
    } else {
        z = 0.f;
        y = std::atan2(-m[0][2], m[0][0]);  // -m20, m00
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform::~Transform() = default;

void Transform::Rebuild() const {
    // Translation * rotation * scale, written out: the same values as the three products.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const glm::mat4 local(glm::vec4(r[0] * localScale_.x, 0.f), glm::vec4(r[1] * localScale_.y, 0.f),
                          glm::vec4(r[2] * localScale_.z, 0.f), glm::vec4(localPosition_, 1.f));
    if (parent_) {
        // Pose() rebuilds a stale parent first, so a clean transform never sits below a stale one;
        // MarkStale relies on that when it skips stale children.
        const WorldPose& p = parent_->Pose();
        world_.matrix = p.matrix * local;
        world_.rotation = p.rotation * localRotation_;
        world_.scale = p.scale * localScale_;
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    stale_ = false;
}

void Transform::MarkStale() {
    stale_ = true;
    ++worldChanges_;
    for (Transform* c : children_)
        if (!c->stale_) c->MarkStale();
}

void Transform::ParentChanged() {
    // The ancestry of every transform below changes; the pose is marked even where it is
    // already stale, so that its change count moves too.
    ++ancestryChanges_;
    stale_ = true;
    ++worldChanges_;
    for (Transform* c : children_) c->ParentChanged();
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::setPosition(glm::vec3 p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::setRotation(glm::quat q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.f));
}

// A target closer than 1e-6 leaves the rotation alone. Looking straight up with the default
// worldUp makes both cross products zero, so r falls back to +x and u becomes (0, 0, -1).
void Transform::LookAt(glm::vec3 worldPoint, glm::vec3 worldUp) {
    glm::vec3 f = worldPoint - position();
    if (glm::dot(f, f) < 1e-12f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(dir::up, f);
    if (glm::dot(r, r) < 1e-12f) r = dir::right;
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // A destroyed object has left the hierarchy for good: it neither rejoins it nor takes
    // children, whose parent would otherwise outlive its storage.
    if (!IsAlive() || (parent && !parent->IsAlive())) return;
    // The world pose and activity are read before relinking, because afterwards they would follow
    // the new parent.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    const bool wasActive = gameObject()->activeInHierarchy();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    gameObject()->world().BumpStructureVersion();  // so may activity up the chain
    ParentChanged();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        // Dividing by the new parent's scale keeps the world scale: 2 under a parent of 4 gives
        // 0.5. An axis where the parent is 0 takes the world value.
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.f);
        setLocalScale(glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // Comes last because it can run Awake and OnEnable, which then see the final parent and pose.
    gameObject()->world().OnHierarchyActivityMaybeChanged(gameObject(), wasActive);
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_)
        if (c->gameObject()->name() == childName) return c;
    return nullptr;
}

// A transform counts as its own child here, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

}  // namespace eng
