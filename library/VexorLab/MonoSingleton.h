#pragma once
// The library's scene singleton: Instance() finds the T in the scene, or creates an object
// named with T's full type name carrying a T. A duplicate destroys itself at once in its
// creation hook. After application quit, or once the registered instance is destroyed,
// Instance() yields null for the rest of the run (the closing state).
#include <mutex>
#include <vector>

#include "library/TypeName.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace VexorLab {

template <class T>
class MonoSingleton : public eng::Behaviour {
public:
    bool _dontDestroyOnLoad = true;

    static T* Instance() {
        auto& s = State();
        if (s.appIsClosing) return nullptr;
        std::lock_guard<std::recursive_mutex> lock(s.syncobj);
        if (!s.slot.hasReference) {
            eng::World& world = eng::World::Current();
            std::vector<T*> found;
            world.FindObjectsOfType<T>(found);
            if (!found.empty()) s.slot.Set(found.front());
            if (found.size() >= 2) eng::Log::Error("There is more than one " + lib::ShortTypeName<T>() + " in the scene.");
            if (!s.slot.ref) {
                const std::string name = lib::FullTypeName<T>();
                eng::GameObject* go = world.Find(name);
                if (!go) go = world.CreateGameObject(name);
                T* added = go->AddComponent<T>();
                if (!s.slot.ref) s.slot.Set(added);
            }
        }
        return s.slot.ref.get();
    }

protected:
    virtual void OnSingletonAwake() {}

    void Awake() final {
        auto& s = State();
        if (!s.slot.hasReference) {
            s.slot.Set(static_cast<T*>(this));
            if (!transform()->parent() && _dontDestroyOnLoad) world().DontDestroyOnLoad(gameObject());
            OnSingletonAwake();
        } else if (s.slot.ref.get() != static_cast<T*>(this)) {
            world().DestroyImmediate(gameObject());
        }
    }
    void OnApplicationQuit() override { State().appIsClosing = true; }
    void OnDestroy() final {
        auto& s = State();
        if (s.slot.ref.get() == static_cast<T*>(this)) {
            s.slot.Clear();
            s.appIsClosing = true;
        }
    }

private:
    struct Statics {
        lib::SingletonSlot<T> slot;
        std::recursive_mutex syncobj;
        bool appIsClosing = false;
    };
    static Statics& State() { return eng::World::Current().Statics<Statics>(); }
};

}  // namespace VexorLab
