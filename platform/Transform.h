#pragma once
// Transforms follow the game's engine convention: y is up, forward is +z, left is -x.
// Rotations are quaternions; Euler angles are in degrees and applied z first, then x,
// then y (q = Ry * Rx * Rz). Euler angles read back lie in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/Component.h"

namespace eng {

namespace dir {
inline constexpr glm::vec3 up{0, 1, 0};
inline constexpr glm::vec3 down{0, -1, 0};
inline constexpr glm::vec3 forward{0, 0, 1};
inline constexpr glm::vec3 back{0, 0, -1};
inline constexpr glm::vec3 left{-1, 0, 0};
inline constexpr glm::vec3 right{1, 0, 0};
}  // namespace dir

glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(const glm::quat& q);  // degrees, each in [0, 360)

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        Moved();
    }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(glm::quat q) {
        localRotation_ = q;
        Moved();
    }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        Moved();
    }
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void setLocalEulerAngles(glm::vec3 e) { setLocalRotation(EulerToQuat(e)); }

    glm::vec3 position() const { return glm::vec3(Pose().matrix[3]); }
    void setPosition(glm::vec3 p);
    glm::quat rotation() const { return Pose().rotation; }
    void setRotation(glm::quat q);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void setEulerAngles(glm::vec3 e) { setRotation(EulerToQuat(e)); }
    glm::vec3 lossyScale() const { return Pose().scale; }

    const glm::mat4& localToWorldMatrix() const { return Pose().matrix; }
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 p) const { return glm::vec3(Pose().matrix * glm::vec4(p, 1.f)); }
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const { return rotation() * d; }
    glm::vec3 forward() const { return rotation() * dir::forward; }
    glm::vec3 up() const { return rotation() * dir::up; }
    glm::vec3 right() const { return rotation() * dir::right; }
    // Moves by an offset in this transform's own axes (local space).
    void TranslateLocal(glm::vec3 offset) { setLocalPosition(localPosition_ + localRotation_ * offset); }
    void LookAt(glm::vec3 worldPoint, glm::vec3 worldUp = dir::up);

    // Counts the changes of the world pose (this transform's or an ancestor's), so a reader
    // can tell that a pose it saw is still current without reading it again.
    uint32_t worldChangeCount() const { return worldChanges_; }
    // Counts the changes of the chain of parents (this transform's or an ancestor's).
    uint32_t ancestryChangeCount() const { return ancestryChanges_; }

    Transform* parent() const { return parent_; }
    Transform* root();
    // With worldPositionStays the world pose is kept, otherwise the local pose is kept.
    // Moving a destroyed transform, or under one, changes nothing.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
    Transform* Find(const std::string& childName) const;  // direct children only
    // Room for n more children, for a transform that will carry pooled objects for a while.
    void ReserveChildren(size_t n) { children_.reserve(children_.size() + n); }
    bool IsChildOf(const Transform* ancestor) const;

private:
    friend class World;
    friend class GameObject;
    // The world pose, rebuilt from the parent's only after this transform or an ancestor has
    // moved: a change marks the subtree below it (stopping at transforms already marked,
    // whose subtrees are marked too), and a read rebuilds the marked chain once.
    struct WorldPose {
        glm::mat4 matrix{1.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
    };
    const WorldPose& Pose() const {
        if (stale_) Rebuild();
        return world_;
    }
    void Rebuild() const;
    void Moved() {
        if (!stale_) MarkStale();
    }
    void MarkStale();
    void ParentChanged();  // marks the subtree moved and its ancestry changed

    mutable WorldPose world_;
    mutable bool stale_ = false;
    uint32_t worldChanges_ = 0;
    uint32_t ancestryChanges_ = 0;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace eng
