#pragma once
// A callable holder with fixed in-place storage: never allocates. Tweens keep their setters,
// getters and completion steps in these so that starting a tween costs no heap memory.
//
// A callable whose captures do not fit is refused at compile time; capture a pointer or an
// index instead of whole objects. Move-only (a tween owns its steps); moving needs the
// callable to be nothrow-movable, which lambdas capturing pointers, numbers, strings and
// std::function are.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <class Signature, std::size_t Bytes = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Bytes>
class InplaceFunction<R(Args...), Bytes> {
public:
    static constexpr std::size_t kCapacity = Bytes;
    // A pointer's or a double's, whichever is stricter: on a 32-bit target (WebAssembly) a
    // captured std::function needs 8 though a pointer needs 4.
    static constexpr std::size_t kAlignment = alignof(void*) > alignof(double) ? alignof(void*) : alignof(double);

    InplaceFunction() noexcept = default;
    InplaceFunction(std::nullptr_t) noexcept {}

    template <class F, class D = std::decay_t<F>>
        requires(!std::is_same_v<D, InplaceFunction> && std::is_invocable_r_v<R, D&, Args...>)
    InplaceFunction(F&& f) {
        static_assert(sizeof(D) <= Bytes,
                      "InplaceFunction: the callable's captures are too large for its in-place "
                      "storage; capture a pointer or an index instead");
        static_assert(alignof(D) <= kAlignment, "InplaceFunction: the callable is over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<D>,
                      "InplaceFunction: the callable must be nothrow-movable");
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        ops_ = &kOps<D>;
    }

    InplaceFunction(InplaceFunction&& other) noexcept { TakeFrom(other); }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            reset();
            TakeFrom(other);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { reset(); }

    void reset() noexcept {
        if (ops_) {
            const Ops* ops = ops_;
            ops_ = nullptr;
            ops->destroy(storage_);
        }
    }
    explicit operator bool() const noexcept { return ops_ != nullptr; }

    // The held callable when it is of type D, else null (so a caller can skip the call for
    // a callable it knows).
    template <class D>
    D* target() const noexcept {
        return ops_ == &kOps<D> ? std::launder(reinterpret_cast<D*>(storage_)) : nullptr;
    }

    R operator()(Args... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->invoke(storage_, std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*move)(void* to, void* from) noexcept;
        void (*destroy)(void*) noexcept;
    };
    template <class D>
    static R Invoke(void* p, Args&&... args) {
        return std::invoke(*static_cast<D*>(p), std::forward<Args>(args)...);
    }
    template <class D>
    static void Move(void* to, void* from) noexcept {
        D* source = static_cast<D*>(from);
        ::new (to) D(std::move(*source));
        source->~D();
    }
    template <class D>
    static void Destroy(void* p) noexcept {
        static_cast<D*>(p)->~D();
    }
    template <class D>
    static constexpr Ops kOps{&Invoke<D>, &Move<D>, &Destroy<D>};

    void TakeFrom(InplaceFunction& other) noexcept {
        if (!other.ops_) return;
        other.ops_->move(storage_, other.storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }

    // The table comes first so that a small capture shares its cache line.
    const Ops* ops_ = nullptr;
    alignas(kAlignment) mutable unsigned char storage_[Bytes];
};

}  // namespace eng
