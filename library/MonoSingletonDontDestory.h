#pragma once
// Like MonoSingleton, but the registered instance's object survives scene loads and the
// slot is emptied on application quit. No field wipe.
#include "library/TypeName.h"
#include "platform/World.h"

template <class T>
class MonoSingletonDontDestory : public eng::Behaviour {
public:
    static T* Instance() {
        auto& slot = Slot();
        // Units ask every frame: a registered instance answers after one lookup of its object,
        // and the search stays out of line so that the answer costs no more than that.
        if (T* registered = slot.ref.get()) return registered;
        return Search(slot);
    }
    static bool IsValid() { return Instance() != nullptr; }

protected:
    void Awake() override {
        auto& slot = Slot();
        if (!slot.ref) slot.Set(static_cast<T*>(this));
        if (T* registered = slot.ref.get()) world().DontDestroyOnLoad(registered->gameObject());
    }
    void OnDestroy() override { Slot().Clear(); }
    void OnApplicationQuit() override { Slot().Clear(); }
    static lib::SingletonSlot<T>& Slot() { return eng::World::Current().Statics<lib::SingletonSlot<T>>(); }

private:
    [[gnu::noinline]] static T* Search(lib::SingletonSlot<T>& slot) {
        slot.Set(eng::World::Current().FindObjectOfType<T>());
        return slot.ref.get();
    }
};
