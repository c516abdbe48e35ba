#pragma once
// The search of the creating singleton bases, kept out of line: the scene's instance, or a new
// object named "Singleton of <full type name>" carrying a T, whose LoadPrefab() runs once.
#include "library/TypeName.h"
#include "platform/World.h"

namespace lib {

template <class T>
[[gnu::noinline]] T* FindOrCreateSingleton(SingletonSlot<T>& slot) {
    slot.Set(eng::World::Current().FindObjectOfType<T>());
    if (!slot.ref) {
        eng::GameObject* go = eng::World::Current().CreateGameObject("Singleton of " + FullTypeName<T>());
        go->AddComponent<T>();
        slot.Set(go->GetComponent<T>());
        if (T* t = slot.ref.get()) t->LoadPrefab();
    }
    return slot.ref.get();
}

}  // namespace lib
