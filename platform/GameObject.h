#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Transform.h"

namespace eng {

class World;

// A scene object: name, tag, active flag, a Transform (always its first component) and
// further components. Objects are created through World (CreateGameObject, Instantiate)
// and removed through World::Destroy / DestroyImmediate.
class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    // The object's layer (0-31) for layer masks: bit (1 << layer) of a mask selects it.
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    // Kept between changes of activity or parents anywhere in the world (read on every
    // collider and trigger delivery each frame).
    bool activeInHierarchy() const {
        if (activeSeen_ != *activityVersion_) RefreshActive();
        return activeCached_;
    }
    // Runs OnEnable/OnDisable (and the first Awake) of the hierarchy as its activity changes.
    void SetActive(bool active);

    Transform* transform() const { return transform_; }
    World& world() const { return *world_; }
    bool isDestroying() const { return destroying_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    }
    // Depth-first, this object first; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (int i = 0; i < transform_->childCount(); ++i)
            if (auto* t = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents<T>(out);
        for (int i = 0; i < transform_->childCount(); ++i)
            transform_->GetChild(i)->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive() const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    bool constructing_ = false;  // built inside an open ConstructionScope, not yet created
    bool deadComponents_ = false;  // a component was destroyed on its own: compacted after the frame
    uint64_t order_ = 0;  // creation order in the world
    uint32_t colliderCount_ = 0;  // colliders ever added: objects without one skip the physics notice
    mutable bool activeCached_ = true;
    mutable uint64_t activeSeen_ = 0;  // the world's hierarchy version activeCached_ was taken at
    const uint64_t* activityVersion_;  // the world's hierarchy version
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace eng
