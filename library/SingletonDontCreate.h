#pragma once
// A plain object whose first constructed instance becomes the instance; Instance() never
// creates. An instance that is deleted while registered empties the slot, so the slot never
// points at freed memory.
#include "platform/World.h"

template <class T>
class SingletonDontCreate {
public:
    static T* Instance() { return Slot().instance; }
    static bool IsValid() { return Slot().instance != nullptr; }
    virtual void Clear() { Slot() = {}; }
    virtual ~SingletonDontCreate() {
        if (Slot().owner == this) Slot() = {};
    }

protected:
    SingletonDontCreate() {
        if (!Slot().instance) Slot() = {static_cast<T*>(this), this};
    }

private:
    struct Statics {
        T* instance = nullptr;
        const SingletonDontCreate* owner = nullptr;
    };
    static Statics& Slot() { return eng::World::Current().Statics<Statics>(); }
};
