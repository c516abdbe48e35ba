// The workers whose work no frame waits for start their pieces between frames: never while
// a frame is drawn, never held once frames stop, and never held for good by frames drawn
// back to back.
#include "platform/desktop/FrameGaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace eng::desktop {
namespace {

using namespace std::chrono_literals;

// A worker that waits for a gap on its own thread and tells when it got one.
class GapWaiter {
public:
    GapWaiter()
        : thread_([this] {
              FrameGaps::AwaitGap();
              through_ = true;
          }) {}
    ~GapWaiter() { Join(); }
    bool through() const { return through_; }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> through_{false};
    std::thread thread_;
};

// Frames paced `periodMs` apart, each drawing for `drawMs`, `count` of them.
void DrawFrames(int count, int periodMs, int drawMs) {
    for (int i = 0; i < count; ++i) {
        FrameGaps::FrameBegins();
        std::this_thread::sleep_for(std::chrono::milliseconds(drawMs));
        FrameGaps::FrameEnds();
        std::this_thread::sleep_for(std::chrono::milliseconds(periodMs - drawMs));
    }
}

TEST(FrameGapsTest, APieceWaitsForTheFrameBeingDrawnToEnd) {
    FrameGaps::FrameBegins();
    {
        GapWaiter worker;
        std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(worker.through()) << "a piece started while a frame was drawn";
        FrameGaps::FrameEnds();
    }
}

TEST(FrameGapsTest, FramesThatStopHoldNoWorker) {
    DrawFrames(5, 16, 4);
    // The window was paused: no frame comes for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(FrameGaps::kIdleAfterMs) + 20));
    const auto start = std::chrono::steady_clock::now();
    FrameGaps::AwaitGap();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(static_cast<int>(FrameGaps::kLongestWaitMs)));
}

TEST(FrameGapsTest, FramesDrawnBackToBackSlowAPieceButNeverHoldIt) {
    std::atomic<bool> drawing{true};
    std::thread frames([&] {
        while (drawing) {
            FrameGaps::FrameBegins();
            std::this_thread::sleep_for(5ms);
            FrameGaps::FrameEnds();
        }
    });
    GapWaiter worker;
    worker.Join();
    EXPECT_TRUE(worker.through());
    drawing = false;
    frames.join();
}

}  // namespace
}  // namespace eng::desktop
