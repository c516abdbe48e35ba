#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Object.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;
class Routine;
class Behaviour;

// A component lives on exactly one GameObject for its whole life.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    friend class Physics;
    // What the engine's loops need to know of the component's type, found once when it is
    // added, so that creating, refreshing and destroying objects casts nothing.
    static constexpr uint8_t kIsBehaviour = 1, kIsCollider = 2, kIsRigidbody = 4, kIsTransform = 8;
    uint8_t kind_ = 0;
    uint16_t typeIndex_ = 0;  // the world's entry for the component's type (none for a Transform)
    Behaviour* AsBehaviour();
    GameObject* gameObject_ = nullptr;
};

// A component with an enabled flag and the engine's hooks. The hook order and the frame
// order are documented on World (platform/World.h).
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Hooks. Creation (Awake) runs once, when the object is first active; OnEnable/OnDisable
    // each time the behaviour becomes active-and-enabled or stops being so; Start once,
    // before the first Update it receives; OnDestroy once, only for behaviours that were
    // created (awoken).
    virtual void Awake() {}
    virtual void OnEnable() {}
    // An override of Update or LateUpdate replaces the base hook and does not call it: the
    // base hook tells the world that the behaviour has nothing to do in that phase, and the
    // world stops calling it there.
    virtual void Start() {}
    virtual void Update() { missingHooks_ |= kNoUpdate; }
    virtual void LateUpdate() { missingHooks_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

    // Routines and delayed calls owned by this behaviour (platform/Routine.h).
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();
    void Invoke(std::function<void()> call, float delaySeconds);
    void CancelInvoke();

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class World;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable has run and OnDisable has not
    static constexpr uint8_t kNoUpdate = 1, kNoLateUpdate = 2;
    uint8_t missingHooks_ = 0;     // base hooks found running, so never called again
    uint32_t runIndex_ = 0;        // position in the world's behaviour list
};

inline Behaviour* Component::AsBehaviour() { return (kind_ & kIsBehaviour) ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace eng
