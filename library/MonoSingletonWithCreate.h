#pragma once
// Scene-bound single instance that is created when the scene holds none: a new object
// named "Singleton of <full type name>" carrying a T, whose LoadPrefab() runs once.
#include "library/BaseBehaviour.h"
#include "library/SingletonCreate.h"
#include "library/TypeName.h"

template <class T>
class MonoSingletonWithCreate : public BaseBehaviour {
public:
    static T* Instance() {
        auto& slot = Slot();
        // Asked many times a frame: a registered instance answers after one lookup of its object,
        // and the search stays out of line so that the answer costs no more than that.
        if (T* registered = slot.ref.get()) return registered;
        return lib::FindOrCreateSingleton(slot);
    }
    static bool IsValid() { return static_cast<bool>(Slot().ref); }
    virtual void LoadPrefab() {}

protected:
    void Awake() override {
        auto& slot = Slot();
        if (!slot.ref) slot.Set(static_cast<T*>(this));
    }
    void OnDestroy() override {
        Slot().Clear();
        BaseBehaviour::OnDestroy();
    }
    static lib::SingletonSlot<T>& Slot() { return eng::World::Current().Statics<lib::SingletonSlot<T>>(); }
};
