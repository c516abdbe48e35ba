#pragma once
// The library's plain singleton with double-checked creation. T must hide its constructors
// (and befriend VexorLab::Singleton<T>): a type with a public default constructor cannot be
// kept single, and asking for its instance fails.
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "library/TypeName.h"
#include "platform/World.h"

namespace VexorLab {

template <class T>
class Singleton {
public:
    static T* Instance() {
        T* p = State().instance.load(std::memory_order_acquire);
        if (!p) {
            CreateInstance();
            p = State().instance.load(std::memory_order_acquire);
        }
        return p;
    }

private:
    struct Statics {
        std::mutex syncobj;
        std::atomic<T*> instance{nullptr};
        std::unique_ptr<T> owned;
    };
    static Statics& State() { return eng::World::Current().Statics<Statics>(); }

    static void CreateInstance() {
        auto& s = State();
        std::lock_guard<std::mutex> lock(s.syncobj);
        if (s.instance.load(std::memory_order_acquire)) return;
        if constexpr (std::is_default_constructible_v<T>) {
            throw std::logic_error(lib::ShortTypeName<T>() +
                                   " has at least one accesible ctor making it impossible to enforce singleton behaviour");
        } else {
            s.owned.reset(new T());
            s.instance.store(s.owned.get(), std::memory_order_release);
        }
    }
};

}  // namespace VexorLab
