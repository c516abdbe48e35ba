// Counts heap allocations on this thread through a replacement of the global operator new,
// to show that tweens stop allocating once the pool has grown. The replacement is weak so
// that another one in the test binary wins instead of clashing; the test then notices that
// nothing is counted and skips. AddressSanitizer builds keep their own allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define STAIRHOP_COUNT_ALLOCATIONS 0
#else
#define STAIRHOP_COUNT_ALLOCATIONS 1
#endif

#if STAIRHOP_COUNT_ALLOCATIONS
namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
int* volatile g_probe = nullptr;  // keeps the probe allocation from being optimised away

void* CountedAlloc(std::size_t size, std::size_t alignment) {
    if (t_counting) ++t_allocations;
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

__attribute__((weak)) void* operator new(std::size_t size) { return CountedAlloc(size, 0); }
__attribute__((weak)) void* operator new(std::size_t size, std::align_val_t a) {
    return CountedAlloc(size, static_cast<std::size_t>(a));
}
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using eng::Ease;
using eng::LoopType;
using eng::TweenId;
using eng::TweenManager;

long CountAllocations(const std::function<void()>& work) {
    t_allocations = 0;
    t_counting = true;
    work();
    t_counting = false;
    return t_allocations;
}

TEST(TweenAllocationTest, SteadyStateTweensDoNotAllocate) {
    if (CountAllocations([] {
            g_probe = new int(1);
            delete g_probe;
        }) == 0) GTEST_SKIP() << "another operator new is in use";

    constexpr int kCount = 600;
    TweenManager tweens;
    std::vector<float> values(kCount, 0.f);
    std::vector<int> counts(kCount, 0);
    std::vector<eng::Transform> transforms(8);
    std::vector<TweenId> ids;
    for (int i = 0; i < kCount; ++i) ids.push_back(i % 2 ? TweenId(i) : TweenId("Tween" + std::to_string(i)));
    const eng::AnimationCurve curve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);
    int followUps = 0;

    auto round = [&] {
        for (int i = 0; i < kCount; ++i) {
            float* v = &values[static_cast<size_t>(i)];
            auto t = tweens.ToFloat([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.1f + 0.001f * i)
                         .SetId(ids[static_cast<size_t>(i)])
                         .SetLoops(2, LoopType::Yoyo)
                         .OnComplete([&tweens, &followUps, v] {
                             ++followUps;
                             tweens.ToFloat([v] { return *v; }, [v](float x) { *v = x; }, 0.f, 0.05f);
                         });
            if (i % 5 == 0) t.SetEase(curve);
            int* n = &counts[static_cast<size_t>(i)];
            tweens.ToInt([n] { return *n; }, [n](int x) { *n = x; }, 100, 0.2f).SetDelay(0.05f);
        }
        for (size_t i = 0; i < transforms.size(); ++i) {
            eng::Transform* t = &transforms[i];
            LocalJump(tweens, t, glm::vec3(1.f, 0.5f, 0.f), 1.f, 1, 0.15f).SetId("jump");
            PunchScale(tweens, t, glm::vec3(0.2f), 0.3f).SetEase(Ease::Linear);
            ShakeRotation(tweens, t, 0.3f, glm::vec3(20.f), 10, 90.f, true, static_cast<uint32_t>(i));
            LocalRotate(tweens, t, glm::vec3(0.f, 90.f, 0.f), 0.2f, eng::RotateMode::LocalAxisAdd);
        }
        // A text too long to keep inside the id is looked up, not copied, once it has been seen.
        float* first = &values[0];
        tweens.ToFloat([first] { return *first; }, [first](float x) { *first = x; }, 2.f, 0.1f)
            .SetId("-2147483648_AnIdTooLongToBeKeptInsideTheTweenItself");
        tweens.Kill(ids[1]);
        tweens.Complete(ids[2]);
        tweens.Complete("jump");
        while (tweens.activeCount() > 0) tweens.Update(1.f / 60.f, 1.f / 60.f);
        tweens.Update(1.f / 60.f, 1.f / 60.f);
    };

    round();  // the pool and the lists grow to the peak here
    round();
    const size_t capacity = tweens.capacity();
    const int followUpsBefore = followUps;
    EXPECT_EQ(CountAllocations(round), 0);
    EXPECT_EQ(tweens.capacity(), capacity);
    EXPECT_EQ(followUps - followUpsBefore, kCount - 1) << "the round did run its completion steps";
}

}  // namespace

#else

TEST(TweenAllocationTest, SteadyStateTweensDoNotAllocate) {
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
}

#endif
