#pragma once
// A plain object with one instance per world, constructed on first access.
#include <memory>

#include "platform/World.h"

template <class T>
class Singleton {
public:
    static T* Instance() {
        auto& slot = Slot();
        if (!slot) slot = std::make_shared<T>();
        return slot.get();
    }
    static bool IsValid() { return static_cast<bool>(Slot()); }
    virtual void Clear() { Slot().reset(); }
    virtual ~Singleton() = default;

private:
    static std::shared_ptr<T>& Slot() { return eng::World::Current().Statics<std::shared_ptr<T>>(); }
};
