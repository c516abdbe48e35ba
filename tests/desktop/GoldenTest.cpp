// The reviewed golden frames under tests/golden/, drawn again by the shot command under
// SDL's offscreen driver and compared pixel by pixel with a small tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop/SpriteCache.h"
#include "tests/support/TempPath.h"

namespace {

const std::string kGoldenDir = std::string(STAIRHOP_SOURCE_DIR) + "/tests/golden";
// Software GL is exact between runs; the tolerance absorbs a driver's rounding elsewhere.
constexpr int kChannelTolerance = 8;
// The share is of whole pixels, not channels: a picture of 230,400 pixels passes with up to 1,152
// beyond the tolerance.
constexpr double kMaxDifferentShare = 0.005;

struct Shot {
    std::string name, args;
};

// Splits each line at its first space, so "a --stage 1" gives the name "a" and the arguments
// "--stage 1"; a line without a space is all name. A list that cannot be opened yields no shots,
// which the caller's minimum count catches before its loop could pass without comparing anything.
std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    std::ifstream in(kGoldenDir + "/shots.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find(' ');
        shots.push_back({line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
    }
    return shots;
}

TEST(Golden, ShotFramesMatchTheReviewedPictures) {
    const std::vector<Shot> shots = Shots();
    ASSERT_GE(shots.size(), 6u) << "tests/golden/shots.txt lists the frames";
    const std::string dir = TempPath("stairhop_golden");
    std::filesystem::create_directories(dir);
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const std::string out = dir + "/" + s.name + ".png";
        // The arguments stay unquoted so that the shell splits them into words, while the paths
        // are quoted to survive spaces. An art directory set in the caller's environment is
        // removed for the child.
        const std::string command = "env -u STAIRHOP_ART_DIR SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                    std::string(STAIRHOP_BINARY) + "' shot " + s.args + " '" + out + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        eng::desktop::Picture got, want;
        std::string why;
        ASSERT_TRUE(eng::desktop::LoadPicture(out, &got, &why)) << why;
        ASSERT_TRUE(eng::desktop::LoadPicture(kGoldenDir + "/" + s.name + ".png", &want, &why))
            << why << " (scripts/update-goldens.sh draws the goldens)";
        // Both sizes must agree before the loop below, which indexes the two pictures with one
        // offset.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        size_t different = 0;
        int worst = 0;
        for (size_t i = 0; i < got.rgba.size(); i += 4) {
            // A pixel counts once, by its largest colour difference, and alpha is ignored:
            // differences of 8, 3 and 0 pass, while a single 9 counts.
            int d = 0;
            for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(got.rgba[i + k]) - int(want.rgba[i + k])));
            worst = std::max(worst, d);
            different += d > kChannelTolerance ? 1 : 0;
        }
        const double share = static_cast<double>(different) / static_cast<double>(got.rgba.size() / 4);
        // Unlike the assertions above, a failure here lets the remaining shots run, so one pass
        // reports every picture that changed.
        EXPECT_LE(share, kMaxDifferentShare) << different << " pixels differ, by up to " << worst << "; the new frame is "
                                             << out << " (a look changed on purpose: scripts/update-goldens.sh)";
    }
}

// A moment the run never reaches draws nothing and says why, so a golden cannot silently
// show another moment.
TEST(Golden, AMomentTheRunDoesNotReachIsRefusedWithItsReason) {
    const std::string out = TempPath("stairhop_no_box", ".png");
    // The pipe carries only standard output, so standard error is joined to it and the reason is
    // caught on either stream.
    const std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(STAIRHOP_BINARY) +
                                "' shot --stage 1 --seed 1 --at luckybox '" + out + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) said += buf;
    // Closing waits for the command and returns its exit status, after the loop has read its
    // output to the end.
    const int status = pclose(pipe);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("seed 1 drew no lucky box on stage 1"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
