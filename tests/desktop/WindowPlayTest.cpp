// A bot playing in the real window (offscreen driver) ends its stage as headless play does:
// the same result and the same reward taken from the result screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "tests/support/TempPath.h"

namespace {

std::string LastLine(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (fgets(buf, sizeof buf, p)) out = buf;
        pclose(p);
    }
    return out;
}

TEST(WindowPlay, ABotInTheWindowTakesTheRewardAsHeadlessPlayDoes) {
    const std::string binary = std::string("'") + STAIRHOP_BINARY + "'";
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    const nlohmann::json window = nlohmann::json::parse(LastLine(env + binary + " play --bot perfect --stage 2 2>/dev/null"));
    const nlohmann::json headless = nlohmann::json::parse(LastLine(binary + " play --headless --stage 2 2>/dev/null"));
    ASSERT_TRUE(headless["success"].get<bool>());
    for (const char* key : {"stage", "success", "floor", "reward_base", "multiplier", "reward_paid", "gold_after"})
        EXPECT_EQ(window[key], headless[key]) << key;
    EXPECT_GT(window["reward_paid"].get<int>(), 0) << "the bot collects the clear's reward in the window too";
}

// Looping, the bot prints each stage's result as it is taken, and closing the window (here
// by SIGTERM, which the window takes as its close) ends the loop with success.
TEST(WindowPlay, ALoopPrintsALinePerStageAndEndsWellWhenClosed) {
    const std::string dir = ::testing::TempDir() + "/stairhop-loop-" + std::to_string(::getpid());
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                std::string(STAIRHOP_BINARY) + "' play --bot perfect --loop --profile '" + dir +
                                "' 2>/dev/null & pid=$!; "
                                "for i in $(seq 1 600); do sleep 0.1; "
                                "  [ \"$(wc -l < '" + dir + ".out' 2>/dev/null || echo 0)\" -ge 2 ] && break; done; "
                                "kill -TERM $pid; wait $pid; echo \"exit $?\"";
    std::string all;
    if (FILE* p = popen(("(" + command + ") | tee '" + dir + ".out'").c_str(), "r")) {
        char buf[4096];
        while (fgets(buf, sizeof buf, p)) all += buf;
        pclose(p);
    }
    std::vector<nlohmann::json> results;
    std::string last;
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
        last = all.substr(at, end - at);
        if (!last.empty() && last.front() == '{') results.push_back(nlohmann::json::parse(last));
    }
    EXPECT_EQ(last, "exit 0") << all;
    ASSERT_GE(results.size(), 2u) << all;
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i]["success"].get<bool>()) << results[i];
        EXPECT_EQ(results[i]["stage"], static_cast<int>(i) + 1) << "each clear moves the loop on";
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir + ".out");
}

// `play --frames N --stats` is how the start-up is timed: the window closes after N frames
// and the stats line tells when each step of the way to the first frame ended.
TEST(WindowPlay, FramesClosesTheWindowAndStatsTellTheStartUpInOrder) {
    const std::string binary = std::string("'") + STAIRHOP_BINARY + "'";
    const std::string profile = TempPath("stairhop-frames-profile");
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    const std::string line = LastLine(env + binary + " play --frames 2 --stats --profile '" + profile + "' 2>/dev/null");
    const nlohmann::json stats = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(stats.is_object()) << line;
    EXPECT_EQ(stats["frames_drawn"], 2);
    const nlohmann::json& startup = stats["startup_ms"];
    double previous = 0.0;
    for (const char* step : {"main", "scene", "window", "renderer", "session", "first_frame"}) {
        ASSERT_TRUE(startup.contains(step)) << step << " in " << line;
        EXPECT_GE(startup[step].get<double>(), previous) << step << " ends before the step ahead of it";
        previous = startup[step].get<double>();
    }
    EXPECT_GT(previous, 0.0);

    // What the process holds, read from the kernel's counts: a misread shows as zeros or
    // parts larger than the whole.
    const nlohmann::json& memory = stats["memory_mb"];
    ASSERT_TRUE(memory.is_object()) << line;
    const double resident = memory["resident"].get<double>();
    EXPECT_GT(resident, 10.0) << line;
    EXPECT_GE(memory["peak"].get<double>(), resident);
    EXPECT_LE(memory["anonymous"].get<double>() + memory["file"].get<double>(), resident + 1.0);
    EXPECT_GT(memory["anonymous"].get<double>(), 0.0);
    ASSERT_TRUE(stats["start_wall_ms"].is_object()) << line;
    EXPECT_GT(stats["start_wall_ms"]["max"].get<double>(), 0.0) << "the frame after the first is timed";
}

}  // namespace
