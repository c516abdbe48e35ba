#include "platform/Object.h"

#include <atomic>
#include <cstdlib>
#include <climits>
#include <new>
#include <stdexcept>

namespace eng {

namespace {
// Ids are handed to each thread in blocks: threads that make objects at the same time (the
// simulator's workers, one world each) would otherwise all write one cache line for every
// object. Within a thread ids still rise in creation order, and no two objects of a
// process share one.
constexpr int32_t kIdBlock = 4096;
std::atomic<int32_t> g_nextIdBlock{0};
struct IdRange {
    int32_t next = 0, end = 0;
};
constinit thread_local IdRange t_ids{};

int32_t NextInstanceId() {
    IdRange& r = t_ids;
    if (r.next == r.end) {
        const int32_t block = g_nextIdBlock.fetch_add(1, std::memory_order_relaxed);
        if (block >= INT32_MAX / kIdBlock) throw std::overflow_error("the process has made more objects than instance ids can tell apart");
        r.next = 1 + block * kIdBlock;  // 0 stays free: no object has it
        r.end = r.next + kIdBlock;
    }
    return r.next++;
}
}  // namespace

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

Object::Object() : instanceId_(NextInstanceId()) {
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
