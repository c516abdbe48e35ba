#pragma once
// The coroutine library types under their standard names. libc++ before 14 (the one
// emscripten 3.1 ships) has them only as std::experimental, which clang 14 still accepts
// for the language's own lookups; the names are brought into std so routines spell them
// one way everywhere.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
