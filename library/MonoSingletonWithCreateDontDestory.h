#pragma once
// Created when the scene holds none (like MonoSingletonWithCreate), kept across scene
// loads; application quit empties the slot and raises IsQuit for good. IsValid() is false
// after quit even when Instance() has created a new object since; Instance() itself does
// not look at IsQuit.
#include "library/SingletonCreate.h"
#include "library/TypeName.h"
#include "platform/World.h"

template <class T>
class MonoSingletonWithCreateDontDestory : public eng::Behaviour {
public:
    static T* Instance() {
        auto& state = State();
        // Asked many times a frame: a registered instance answers after one lookup of its object,
        // and the search stays out of line so that the answer costs no more than that.
        if (T* registered = state.slot.ref.get()) return registered;
        return lib::FindOrCreateSingleton(state.slot);
    }
    static bool IsValid() { return static_cast<bool>(State().slot.ref) && !State().isQuit; }
    static bool IsQuit() { return State().isQuit; }
    virtual void LoadPrefab() {}

protected:
    void Awake() override {
        auto& slot = State().slot;
        if (!slot.ref) slot.Set(static_cast<T*>(this));
        if (T* registered = slot.ref.get()) world().DontDestroyOnLoad(registered->gameObject());
    }
    void OnDestroy() override { State().slot.Clear(); }
    void OnApplicationQuit() override {
        State().slot.Clear();
        State().isQuit = true;
    }

private:
    struct Statics {
        lib::SingletonSlot<T> slot;
        bool isQuit = false;
    };
    static Statics& State() { return eng::World::Current().Statics<Statics>(); }
};
