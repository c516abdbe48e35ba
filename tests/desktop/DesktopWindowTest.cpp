/*
 * Checks how a window's placement survives between openings, and the arithmetic behind frame
 * timing. The window test passes one in-memory store through two windows: the first reads a size
 * and writes back changes, the second starts from unusable values. The session tests call pure
 * functions and need no window.
 */
#include "platform/desktop/DesktopWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/PreferenceStore.h"
#include "platform/desktop/DesktopSession.h"

namespace eng::desktop {
namespace {

TEST(DesktopWindow, RemembersItsSizeAndFullscreenInThePreferenceStore) {
    // A driver chosen by the caller is kept; only one set here is removed at the end.
    const bool setDriver = !std::getenv("SDL_VIDEODRIVER");
    if (setDriver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto prefs = PreferenceStore::OpenInMemory();
    prefs->SetInt(DesktopWindow::kWidthKey, 400);
    prefs->SetInt(DesktopWindow::kHeightKey, 700);
    {
        DesktopWindow w;
        WindowOptions o;
        o.prefs = prefs.get();
        o.hidden = true;
        std::string why;
        ASSERT_TRUE(w.Open(o, &why)) << why;
        EXPECT_EQ(w.windowSize(), glm::ivec2(400, 700)) << "the remembered size";
        SDL_SetWindowSize(w.sdl(), 360, 640);
        w.RememberPlacement();
        EXPECT_EQ(prefs->GetInt(DesktopWindow::kWidthKey), 360);
        EXPECT_EQ(prefs->GetInt(DesktopWindow::kHeightKey), 640);
        w.ToggleFullscreen();
        EXPECT_EQ(prefs->GetInt(DesktopWindow::kFullscreenKey), 1);
        // Resized while fullscreen, so the remembered 360 must survive RememberPlacement.
        SDL_SetWindowSize(w.sdl(), 1000, 1000);
        w.RememberPlacement();
        EXPECT_EQ(prefs->GetInt(DesktopWindow::kWidthKey), 360) << "a fullscreen size is not the window's own";
        w.ToggleFullscreen();
        EXPECT_EQ(prefs->GetInt(DesktopWindow::kFullscreenKey), 0);
    }
    // A remembered size larger than the screen, or absurdly small, still gives a usable window.
    prefs->SetInt(DesktopWindow::kWidthKey, 100000);
    prefs->SetInt(DesktopWindow::kHeightKey, 2);
    {
        DesktopWindow w;
        WindowOptions o;
        o.prefs = prefs.get();
        o.hidden = true;
        std::string why;
        ASSERT_TRUE(w.Open(o, &why)) << why;
        const glm::ivec2 s = w.windowSize();
        EXPECT_GE(s.y, kMinWindowSize.y);
        EXPECT_LT(s.x, 100000);
    }
    if (setDriver) unsetenv("SDL_VIDEODRIVER");
}

TEST(DesktopSession, FrameTimeIsClampedSoAStallNeverTeleports) {
    struct Case {
        double seconds;
        float want;
    };
    // 1/15 s and 2.5 s both give the maximum, while negative times give 0. NaN compares false with
    // everything, so plain range checks alone would let it through.
    const Case cases[] = {
        {1.0 / 60.0, 1.f / 60.f}, {0.05, 0.05f}, {1.0 / 15.0, kMaxFrameSeconds}, {2.5, kMaxFrameSeconds},
        {0.0, 0.f}, {-0.01, 0.f}, {std::numeric_limits<double>::quiet_NaN(), 0.f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ClampFrameTime(c.seconds), c.want) << c.seconds;
}

TEST(DesktopSession, PercentilesByNearestRank) {
    EXPECT_EQ(Percentile({}, 50), 0.0);
    EXPECT_EQ(Percentile({7}, 99), 7.0);
    // Unsorted input: 50% of 5 values is rank 2.5, rounded up to the third smallest, 3. At 0% the
    // first value is used.
    EXPECT_EQ(Percentile({5, 1, 4, 2, 3}, 50), 3.0);
    std::vector<double> hundred;
    // Filled from 100 down, so the result is right only if the values are put in order.
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    EXPECT_EQ(Percentile(hundred, 99), 99.0);
    EXPECT_EQ(Percentile(hundred, 100), 100.0);
    EXPECT_EQ(Percentile(hundred, 0), 1.0);
}

}  // namespace
}  // namespace eng::desktop
