#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SliceQueue.h"

namespace {

// Each piece moves a fake clock by its cost and notes its name, so a slice's cut is exact.
struct SliceQueueTest : ::testing::Test {
    double now = 0;
    std::string ran;
    const eng::SliceQueue::Clock clock = [this] { return now; };
    void Add(const void* owner, char name, double costMs) {
        eng::SliceQueue::Add(owner, [this, name, costMs] {
            ran += name;
            now += costMs;
        });
    }
    void TearDown() override { eng::SliceQueue::RunAll(); }
};

TEST_F(SliceQueueTest, ASliceRunsPiecesInOrderUntilItsBudgetIsSpent) {
    struct Case {
        std::vector<double> costs;
        double budget;
        std::string firstSlice;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 2.5, "abc"},  // the third piece starts within the budget and ends past it
        {{1, 1}, 2.5, "ab"},         // the queue runs dry first
        {{5, 1}, 2.5, "a"},          // one piece longer than the budget still runs alone
        {{0, 0, 0}, 0, "a"},         // no budget: one piece a slice
    };
    int owner = 0;
    for (const Case& c : cases) {
        ran.clear();
        for (size_t i = 0; i < c.costs.size(); ++i) Add(&owner, static_cast<char>('a' + i), c.costs[i]);
        EXPECT_EQ(eng::SliceQueue::Run(c.budget, clock), c.firstSlice.size());
        EXPECT_EQ(ran, c.firstSlice);
        EXPECT_EQ(eng::SliceQueue::waiting(), c.costs.size() - c.firstSlice.size());
        eng::SliceQueue::RunAll();
        EXPECT_EQ(ran.size(), c.costs.size()) << "every piece runs once in the end";
    }
}

TEST_F(SliceQueueTest, APieceQueuedByAPieceRunsAfterThoseQueuedBefore) {
    int owner = 0;
    eng::SliceQueue::Add(&owner, [&] {
        ran += 'a';
        Add(&owner, 'c', 0);
    });
    Add(&owner, 'b', 0);
    EXPECT_EQ(eng::SliceQueue::RunAll(), 3u);
    EXPECT_EQ(ran, "abc");
}

TEST_F(SliceQueueTest, DroppingAnOwnerLeavesTheOthersPiecesQueued) {
    int gone = 0, kept = 0;
    Add(&gone, 'a', 0);
    Add(&kept, 'b', 0);
    Add(&gone, 'c', 0);
    eng::SliceQueue::Drop(&gone);
    EXPECT_EQ(eng::SliceQueue::waiting(), 1u);
    eng::SliceQueue::RunAll();
    EXPECT_EQ(ran, "b");
    EXPECT_EQ(eng::SliceQueue::Run(2.5, clock), 0u) << "an empty queue runs nothing";
}

}  // namespace
