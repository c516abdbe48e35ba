#pragma once
// Every scene object and component is an Object: it has a signed 32-bit instance id that is
// unique for the run, and it can be referred to through a checked handle, Ref<T>.
//
// The engine null test: a Ref to an object that has been destroyed tests as empty and
// yields nullptr, never a dangling pointer. Handles resolve through a per-thread slot
// table; a slot's generation is bumped when its object dies, so stale handles fail the
// check even after the slot is reused. Each thread (one world each) has its own table,
// so handles must not cross threads.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Object;

namespace detail {
struct RegistryEntry {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // while free: the next free slot, 0 for none
};
// Plain data, so that every Ref resolves with a direct thread-local read (no initialisation
// check); the storage is released when the thread ends.
struct RegistrySlots {
    RegistryEntry* entries = nullptr;  // slot 0 is the null slot
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint32_t freeHead = 0;
    size_t live = 0;
};
}  // namespace detail

class ObjectRegistry {
public:
    static uint32_t Register(Object* object);
    static void Unregister(uint32_t slot);
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        const Slots& t = table_;
        // Slot 0, a null handle's, is never handed out and holds no object, so it needs no test.
        if (slot >= t.size) return nullptr;
        const Entry& e = t.entries[slot];
        return e.generation == generation ? e.object : nullptr;
    }
    static uint32_t Generation(uint32_t slot) { return table_.entries[slot].generation; }
    static size_t LiveCount() { return table_.live; }

private:
    using Entry = detail::RegistryEntry;
    using Slots = detail::RegistrySlots;
    static void Grow();
    struct Release;
    static constinit inline thread_local Slots table_{};
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int32_t GetInstanceID() const { return instanceId_; }
    // False once the object has been destroyed (its handles test empty).
    bool IsAlive() const { return slot_ != 0; }
    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

protected:
    // Called by the world when the object is destroyed: handles go empty from now on.
    void ReleaseHandle();
    friend class World;
    friend class GameObject;

private:
    int32_t instanceId_;
    uint32_t slot_;
    uint32_t generation_;
};

// A checked reference to an Object of type T. Copying is free; resolving costs one table read.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object && object->IsAlive()) {
            slot_ = object->HandleSlot();
            generation_ = object->HandleGeneration();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return static_cast<T*>(ObjectRegistry::Resolve(slot_, generation_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { slot_ = 0; generation_ = 0; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// Engine null test on a raw pointer that may point at a destroyed object.
inline bool IsLive(const Object* o) { return o != nullptr && o->IsAlive(); }

}  // namespace eng
