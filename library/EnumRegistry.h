#pragma once
// Enumerations by name. C++ keeps no names of enumerators at run time, so an enumeration
// that is to be looked up by name is registered once with its declared values in order:
//
//   lib::RegisterEnum<eStageMode>("eStageMode", {{"None", 0}, {"Chaser", 1}, ...});
#include <initializer_list>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace lib {

struct EnumType {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::pair<std::string, long long>> values;  // declaration order
    std::type_index owner = typeid(void);                   // the type it is declared in, if any
};

// Registers (or replaces) the enumeration; the registry is shared by every world.
void RegisterEnum(const std::string& name, std::type_index type,
                  std::initializer_list<std::pair<const char*, long long>> values);
template <class E>
void RegisterEnum(const std::string& name, std::initializer_list<std::pair<const char*, long long>> values) {
    RegisterEnum(name, typeid(E), values);
}
// An enumeration declared inside another type, registered with that owner so that the
// owner's enumerations can be listed.
void RegisterNestedEnum(std::type_index owner, const std::string& name, std::type_index type,
                        std::initializer_list<std::pair<const char*, long long>> values);
template <class Owner, class E>
void RegisterNestedEnum(const std::string& name, std::initializer_list<std::pair<const char*, long long>> values) {
    RegisterNestedEnum(typeid(Owner), name, typeid(E), values);
}
// The registered enumerations declared in owner, in registration order.
std::vector<const EnumType*> NestedEnums(std::type_index owner);
// The first registered enumeration of that name, or of that type; none when unknown.
const EnumType* FindEnum(const std::string& name);
const EnumType* FindEnum(std::type_index type);

}  // namespace lib
