#pragma once
// Type names as the singleton bases show them: namespace-qualified with dots
// ("VexorLab.AdsManager"), and the short name after the last dot ("AdsManager").
#include <cxxabi.h>

#include "platform/Object.h"

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace lib {

template <class T>
std::string FullTypeName() {
    int status = 0;
    char* raw = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : typeid(T).name();
    std::free(raw);
    for (size_t p = name.find("::"); p != std::string::npos; p = name.find("::", p)) name.replace(p, 2, ".");
    return name;
}

template <class T>
std::string ShortTypeName() {
    const std::string full = FullTypeName<T>();
    const size_t dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

// A singleton's per-world slot. `hasReference` is the plain reference test (the slot was
// given an object and not emptied since); `ref` is the engine null test on that object.
template <class T>
struct SingletonSlot {
    eng::Ref<T> ref;
    bool hasReference = false;
    void Set(T* object) {
        ref = object;
        hasReference = object != nullptr;
    }
    void Clear() {
        ref.reset();
        hasReference = false;
    }
};

}  // namespace lib
