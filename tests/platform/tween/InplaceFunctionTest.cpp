/*
 * Checks a callable wrapper that keeps its capture in a fixed-size buffer: moving hands the
 * capture over and empties the source, assigning or resetting destroys the old one, and calling an
 * empty wrapper throws as std::function does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/tween/InplaceFunction.h"

namespace {

using eng::InplaceFunction;

// Counts live copies of a capture, to show each is destroyed exactly once.
struct Tracked {
    // Shared by all instances and raised by every constructor, so a moved-from object still counts
    // until it is destroyed. Each test must leave it at zero.
    static inline int live = 0;
    int value;
    explicit Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
    ~Tracked() { --live; }
};

TEST(InplaceFunctionTest, MovesAndDestroysItsCaptureOnce) {
    ASSERT_EQ(Tracked::live, 0);
    {
        InplaceFunction<int(int), 32> f([t = Tracked(40)](int x) { return t.value + x; });
        // The temporary lambda and its capture are gone by now, leaving just the stored one.
        EXPECT_EQ(Tracked::live, 1);
        InplaceFunction<int(int), 32> g(std::move(f));
        EXPECT_FALSE(f);
        EXPECT_EQ(g(2), 42);
        InplaceFunction<int(int), 32> h;
        h = std::move(g);
        EXPECT_EQ(h(3), 43);
        // Two moves later the count is still 1, so each move also destroyed the capture left in
        // its source.
        EXPECT_EQ(Tracked::live, 1);
        h = [](int x) { return -x; };
        EXPECT_EQ(Tracked::live, 0) << "assigning a new callable destroys the old one";
        EXPECT_EQ(h(5), -5);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(InplaceFunctionTest, KeepsStateOfMutableCallablesAndLargeCaptures) {
    InplaceFunction<int()> counter([n = 0]() mutable { return ++n; });
    counter();
    // The second call returns 2 only if both ran on the stored callable and not on a fresh copy.
    EXPECT_EQ(counter(), 2);

    // Captures that fill the storage: a std::function and a pointer, as completion steps do.
    std::string log;
    std::function<void(const char*)> write = [&log](const char* s) { log += s; };
    InplaceFunction<void(), 64> step([write, tag = "done"] { write(tag); });
    step();
    EXPECT_EQ(log, "done");
}

TEST(InplaceFunctionTest, CallingAnEmptyOneThrows) {
    InplaceFunction<void()> empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty(), std::bad_function_call);
    InplaceFunction<void()> reset([] {});
    reset.reset();
    EXPECT_THROW(reset(), std::bad_function_call);
}

}  // namespace
