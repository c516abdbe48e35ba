/*
 * Gives each object an id from one process-wide counter and a slot in its thread's table, through
 * which handles find it. Construction reuses a freed slot or extends the table, then copies the
 * slot's generation; ReleaseHandle or destruction frees the slot.
 */
#include "platform/Object.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace eng {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};
}

// Frees the thread's slot table when the thread ends; handles resolved after that (from
// other thread-local destructors) read as empty.
struct ObjectRegistry::Release {
    ~Release() {
        std::free(table_.entries);
        table_ = Slots{};
    }
};

void ObjectRegistry::Grow() {
    // Constructed on a thread's first Grow, which schedules the table's release at thread end.
    thread_local Release release;
    Slots& t = table_;
    const uint32_t capacity = t.capacity ? t.capacity * 2 : 1024;
    auto* entries = static_cast<Entry*>(std::realloc(t.entries, sizeof(Entry) * capacity));
    if (!entries) throw std::bad_alloc();
    for (uint32_t i = t.capacity; i < capacity; ++i) entries[i] = Entry{};
    t.entries = entries;
    t.capacity = capacity;
    if (t.size == 0) t.size = 1;  // the null slot
    (void)release;
}

uint32_t ObjectRegistry::Register(Object* object) {
    Slots& t = table_;
    uint32_t slot;
    if (t.freeHead != 0) {
        slot = t.freeHead;
        t.freeHead = t.entries[slot].nextFree;
    } else {
        if (t.size == 0 || t.size == t.capacity) Grow();
        slot = t.size++;
    }
    t.entries[slot].object = object;
    t.entries[slot].nextFree = 0;
    ++t.live;
    return slot;
}

void ObjectRegistry::Unregister(uint32_t slot) {
    Slots& t = table_;
    // After that release size is 0, so objects destroyed later stop here.
    if (slot == 0 || slot >= t.size) return;
    t.entries[slot].object = nullptr;
    // A handle holding slot 5, generation 1 no longer matches once this makes it 2.
    ++t.entries[slot].generation;
    t.entries[slot].nextFree = t.freeHead;
    t.freeHead = slot;
    --t.live;
}

Object::Object() : instanceId_(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {
    slot_ = ObjectRegistry::Register(this);
    generation_ = ObjectRegistry::Generation(slot_);
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
    // Zero marks the slot as given back, so the destructor cannot free it twice.
    if (slot_ == 0) return;
    ObjectRegistry::Unregister(slot_);
    slot_ = 0;
}

}  // namespace eng
