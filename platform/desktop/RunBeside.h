#pragma once
// Work done beside the frame (decoding, loading). On a desktop it runs on a thread of its
// own. A browser page served without cross-origin isolation has no SharedArrayBuffer and so
// no threads: there RunBeside runs the work at once, on the calling thread, and the future
// is ready when it returns; RunBesideInPieces hands its pieces to the page's loop, which
// runs them in slices after the frames (eng::SliceQueue). Callers keep one code path and
// only learn that the result may be early, or late.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/SliceQueue.h"
#include "platform/desktop/FrameGaps.h"
#include "platform/desktop/WorkerPriority.h"

namespace eng::desktop {

// Whether RunBeside has a thread of its own to run on: a page without threads runs the work
// at once, so work moved there from after the first frame would only come before it.
#ifdef __EMSCRIPTEN__
inline constexpr bool kBesideOnThread = false;
#else
inline constexpr bool kBesideOnThread = true;
#endif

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

// Work no frame waits for, in `count` pieces run in turn: on a desktop by one thread that
// gives way to frames, in a page one piece a slice. The future holds every piece's result,
// in order, once the last has run. `owner` drops the pieces still queued in a page.
template <class T>
std::future<std::vector<T>> RunBesideInPieces(const void* owner, size_t count, std::function<T(size_t)> piece) {
#ifdef __EMSCRIPTEN__
    struct Shared {
        std::promise<std::vector<T>> done;
        std::vector<T> results;
        std::function<T(size_t)> piece;
    };
    auto shared = std::make_shared<Shared>();
    shared->piece = std::move(piece);
    shared->results.reserve(count);
    std::future<std::vector<T>> result = shared->done.get_future();
    if (count == 0) shared->done.set_value({});
    for (size_t i = 0; i < count; ++i)
        SliceQueue::Add(owner, [shared, i, count] {
            shared->results.push_back(shared->piece(i));
            if (i + 1 == count) shared->done.set_value(std::move(shared->results));
        });
    return result;
#else
    (void)owner;
    return std::async(std::launch::async, [count, piece = std::move(piece)] {
        GiveWayToFrames();
        std::vector<T> results;
        results.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            FrameGaps::AwaitGap();
            results.push_back(piece(i));
        }
        return results;
    });
#endif
}

// Work that must stay on the frame's thread (it touches GL) but that no frame waits for:
// a desktop does it at once, a page in a slice after the frame. The arguments are copied
// only for a page, so a desktop frame allocates nothing for them.
template <class F, class... Args>
void RunWhenFree(const void* owner, F&& work, const Args&... args) {
#ifdef __EMSCRIPTEN__
    SliceQueue::Add(owner, [work = std::forward<F>(work), args...] { work(args...); });
#else
    (void)owner;
    work(args...);
#endif
}

}  // namespace eng::desktop
