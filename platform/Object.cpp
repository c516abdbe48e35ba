#include "platform/Object.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};
}

ObjectRegistry::Slots& ObjectRegistry::Table() {
    thread_local Slots slots;
    return slots;
}

uint32_t ObjectRegistry::Register(Object* object) {
    auto& t = Table();
    uint32_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.entries.size());
        t.entries.push_back(Entry{});
    }
    t.entries[slot].object = object;
    ++t.live;
    return slot;
}

void ObjectRegistry::Unregister(uint32_t slot) {
    auto& t = Table();
    if (slot == 0 || slot >= t.entries.size()) return;
    t.entries[slot].object = nullptr;
    ++t.entries[slot].generation;
    t.free.push_back(slot);
    --t.live;
}

Object::Object() : instanceId_(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {
    slot_ = ObjectRegistry::Register(this);
    generation_ = ObjectRegistry::Generation(slot_);
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
    if (slot_ == 0) return;
    ObjectRegistry::Unregister(slot_);
    slot_ = 0;
}

}  // namespace eng
