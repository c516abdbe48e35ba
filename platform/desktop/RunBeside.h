#pragma once
// Work done beside the frame (decoding, loading). On a desktop it runs on a thread of its
// own. A browser page served without cross-origin isolation has no SharedArrayBuffer and so
// no threads: there the work runs at once, on the calling thread, and the future is ready
// when it returns. Callers keep one code path and only learn that the result may be early.
#include <future>
#include <type_traits>
#include <utility>

namespace eng::desktop {

template <class F>
std::future<std::invoke_result_t<std::decay_t<F>>> RunBeside(F&& work) {
#ifdef __EMSCRIPTEN__
    std::packaged_task<std::invoke_result_t<std::decay_t<F>>()> task(std::forward<F>(work));
    auto result = task.get_future();
    task();
    return result;
#else
    return std::async(std::launch::async, std::forward<F>(work));
#endif
}

}  // namespace eng::desktop
