#pragma once
// A behaviour that wipes its fields when destroyed: lists, maps and sets are emptied (also
// for any other holder of the same container) and other non-primitive fields are reset
// (references to none, enumerations and records to zero); bool and number fields keep
// their values. Each class names its own fields in WipeFields (there is no reflection).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Object.h"
#include "platform/World.h"

namespace FieldWipe {

template <class T>
void Wipe(std::vector<T>& v) { v.clear(); }
template <class T>
void Wipe(std::shared_ptr<std::vector<T>>& v) {
    if (v) v->clear();
    v.reset();
}
template <class K, class V>
void Wipe(std::map<K, V>& m) { m.clear(); }
template <class K, class V>
void Wipe(std::shared_ptr<std::map<K, V>>& m) {
    if (m) m->clear();
    m.reset();
}
template <class K, class V>
void Wipe(std::unordered_map<K, V>& m) { m.clear(); }
template <class T>
void Wipe(std::set<T>& s) { s.clear(); }
template <class T>
void Wipe(std::unordered_set<T>& s) { s.clear(); }
template <class T>
void Wipe(eng::Ref<T>& r) { r.reset(); }
template <class T>
void Wipe(T*& p) { p = nullptr; }
inline void Wipe(std::string& s) { s.clear(); }
template <class T>
    requires(std::is_enum_v<T> || (std::is_class_v<T> && std::is_default_constructible_v<T>))
void Wipe(T& value) { value = T{}; }

template <class... Fields>
void All(Fields&... fields) { (Wipe(fields), ...); }

}  // namespace FieldWipe

class BaseBehaviour : public eng::Behaviour {
protected:
    void OnDestroy() override { WipeFields(); }
    // Lists the fields to wipe, e.g. FieldWipe::All(SoundList, Target); base classes first.
    virtual void WipeFields() {}
};
