// A run recorded in the window (offscreen driver, fixed steps) plays back headless to the
// same checkpoints and the same result line the window printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include "tests/support/TempPath.h"

namespace {

std::string LastLine(const std::string& command) {
    std::string line;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (fgets(buf, sizeof buf, p)) line = buf;
        pclose(p);
    }
    return line;
}

TEST(WindowReplay, ARunRecordedInTheWindowPlaysBackHeadless) {
    const std::string binary = std::string("'") + STAIRHOP_BINARY + "'";
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    const std::string file = TempPath("stairhop-window-run", ".replay");
    std::filesystem::remove(file);
    // A chaser frozen on the way, and the pointer taps of a human-like bot.
    const nlohmann::json window = nlohmann::json::parse(
        LastLine(env + binary + " play --bot human --stage 2 --seed 1 --record '" + file + "' 2>/dev/null"));
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string played = LastLine(binary + " replay --headless --json '" + file + "'");
    const nlohmann::json report = nlohmann::json::parse(played);
    EXPECT_TRUE(report["reproduced"].get<bool>()) << played;
    EXPECT_GE(report["checkpoints"].get<int>(), 5);
    for (const char* key : {"success", "floor", "time", "frames", "taps", "coins", "rank"})
        EXPECT_EQ(report["result"][key], window[key]) << key;
}

}  // namespace
