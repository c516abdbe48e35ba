/*
 * Keeps the registered enumerations in one process-wide list behind a mutex. Entries are added or
 * rewritten but not removed, so pointers handed out by the lookups stay valid after the lock is
 * released, though registering the same type again changes what they show.
 */
#include "library/EnumRegistry.h"

#include <deque>
#include <mutex>

namespace lib {

namespace {
struct Registry {
    std::mutex mutex;
    std::deque<EnumType> types;  // stable addresses
};
// Built on first use, so static initialisers elsewhere can register regardless of their order.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

void RegisterNestedEnum(std::type_index owner, const std::string& name, std::type_index type,
                        std::initializer_list<std::pair<const char*, long long>> values) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The type is the key, not the name: two types may share a name, and FindEnum by name then
    // returns the earlier one.
    EnumType* slot = nullptr;
    for (auto& t : r.types)
        if (t.type == type) slot = &t;
    if (!slot) slot = &r.types.emplace_back();
    slot->name = name;
    slot->type = type;
    slot->owner = owner;
    slot->values.clear();
    for (const auto& [n, v] : values) slot->values.emplace_back(n, v);
}

void RegisterEnum(const std::string& name, std::type_index type,
                  std::initializer_list<std::pair<const char*, long long>> values) {
    // Takes no lock itself, because the mutex is not recursive. An owner of void marks an
    // enumeration declared outside any type.
    RegisterNestedEnum(typeid(void), name, type, values);
}

std::vector<const EnumType*> NestedEnums(std::type_index owner) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<const EnumType*> out;
    // Otherwise void would match every enumeration without an owner.
    if (owner == std::type_index(typeid(void))) return out;
    for (const auto& t : r.types)
        if (t.owner == owner) out.push_back(&t);
    return out;
}

const EnumType* FindEnum(const std::string& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& t : r.types)
        if (t.name == name) return &t;
    return nullptr;
}

const EnumType* FindEnum(std::type_index type) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& t : r.types)
        if (t.type == type) return &t;
    return nullptr;
}

}  // namespace lib
