#pragma once
// Scene-bound single instance: Instance() finds the first active T in the scene when the
// slot is empty; a second object is tolerated and simply not registered; any destruction
// of a T empties the slot (the next access searches again), then wipes the fields.
#include "library/BaseBehaviour.h"
#include "library/TypeName.h"

template <class T>
class MonoSingleton : public BaseBehaviour {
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
    }
    void OnDestroy() override {
        Slot().Clear();
        BaseBehaviour::OnDestroy();
    }
    static lib::SingletonSlot<T>& Slot() { return eng::World::Current().Statics<lib::SingletonSlot<T>>(); }

private:
    [[gnu::noinline]] static T* Search(lib::SingletonSlot<T>& slot) {
        slot.Set(eng::World::Current().FindObjectOfType<T>());
        return slot.ref.get();
    }
};
