#pragma once
// A plain object whose first constructed instance becomes the instance; Instance() never
// creates. An instance that is deleted while registered empties the slot, so the slot never
// points at freed memory.
#include "platform/World.h"

template <class T>
class SingletonDontCreate {
public:
    static T* Instance() { return Slot().owner ? static_cast<T*>(Slot().owner) : nullptr; }
    static bool IsValid() { return Slot().owner != nullptr; }
    virtual void Clear() { Slot().owner = nullptr; }
    virtual ~SingletonDontCreate() {
        if (Slot().owner == this) Slot().owner = nullptr;
    }

protected:
    // The base registers itself; it is converted to T only when asked for, once T is built.
    SingletonDontCreate() {
        if (!Slot().owner) Slot().owner = this;
    }

private:
    struct Statics {
        SingletonDontCreate* owner = nullptr;
    };
    static Statics& Slot() { return eng::World::Current().Statics<Statics>(); }
};
