// The window's shelf of replays: the last runs capped with the oldest dropped, and the best
// run of each stage kept by the rule a player would expect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/replay/ReplayShelf.h"

namespace {

namespace fs = std::filesystem;

// Each clear shares floor 40, so two of them can differ in time and frames alone. The default of
// 600 frames leaves a tie on the clock unless a case passes another count.
ReplayResult Clear(double time, int64_t frames = 600) {
    return {.success = true, .floor = 40, .time = time, .frames = frames};
}
ReplayResult Fall(int floor) { return {.success = false, .floor = floor, .time = 3.0, .frames = 300}; }

TEST(ReplayShelf, ABetterRunIsAClearThenTheQuickerThenTheHigher) {
    // Success stays true and 1.0 is the quickest time in the table, so a ranking by success and
    // time alone would put this run first. The last case expects it to lose to a clear of 90.0.
    ReplayResult timedOut = Clear(1.0);
    timedOut.timedOut = true;
    struct Case {
        const char* what;
        ReplayResult a, b;
        bool aBeatsB;
    };
    const Case cases[] = {
        {"a clear beats a fall", Clear(90.0), Fall(39), true},
        {"a fall never beats a clear", Fall(39), Clear(90.0), false},
        {"the quicker clear", Clear(10.0), Clear(10.5), true},
        {"the slower clear", Clear(10.5), Clear(10.0), false},
        {"as quick on the clock, fewer frames", Clear(10.0, 590), Clear(10.0, 600), true},
        {"the same run does not beat itself", Clear(10.0), Clear(10.0), false},
        {"the higher fall", Fall(12), Fall(11), true},
        {"the lower fall", Fall(11), Fall(12), false},
        {"a run given up is no clear", timedOut, Clear(90.0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplayShelf::Beats(c.a, c.b), c.aBeatsB) << c.what;
}

class ReplayShelfFiles : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folders. The
    // folder is removed but not made, so the first Keep has to create both it and "replays".
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("stairhop-shelf-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ReplayShelfFiles, KeepsTheLastRunsCappedAndTheBestOfEachStage) {
    ReplayShelf shelf((dir / "replays").string());
    std::string error;
    // Stage 3's runs get better then worse; stage 4 has one run, the second.
    const ReplayResult stage3[] = {Fall(5), Fall(9), Clear(20.0), Fall(30), Clear(25.0)};
    const size_t runs = ReplayShelf::kLastRuns + 5;
    for (size_t i = 0; i < runs; ++i) {
        Replay r;
        // Run 1 goes to stage 4 with Fall(9), leaving stage 3 with Fall(5), Clear(20.0), Fall(30),
        // Clear(25.0) and then falls at floor 1. The seed equals the loop index, so a kept best
        // can be traced to its run.
        r.stage = i == 1 ? 4 : 3;
        r.mode = eStageMode::Chaser;
        r.seed = i;
        r.result = i < 5 ? stage3[i] : Fall(1);
        r.checkpoints = {{r.result.frames, i}};
        ASSERT_TRUE(shelf.Keep(r, &error)) << error;
    }
    const std::vector<std::string> last = shelf.LastRuns();
    ASSERT_EQ(last.size(), ReplayShelf::kLastRuns);
    // File numbers start at 1, so 25 runs under a cap of 20 leave 6 to 25.
    EXPECT_EQ(fs::path(last.front()).filename(), "last-000006.replay") << "the five oldest are dropped";
    EXPECT_EQ(fs::path(last.back()).filename(), "last-000025.replay");
    const auto best3 = shelf.Best(3);
    ASSERT_TRUE(best3);
    // Seed 2 was the third run, whose last-000003 file is already dropped, so the best run has to
    // outlive the capped list.
    EXPECT_EQ(best3->seed, 2u) << "the quicker clear of stage 3 is kept, not the later slower one";
    ASSERT_TRUE(shelf.Best(4));
    EXPECT_EQ(shelf.Best(4)->seed, 1u);
    EXPECT_FALSE(shelf.Best(5));
    // The player's runs are theirs alone, whatever the umask, and none is left half written.
    EXPECT_EQ(fs::status(dir / "replays").permissions() & fs::perms::all, fs::perms::owner_all);
    for (const auto& e : fs::directory_iterator(dir / "replays")) {
        EXPECT_EQ(e.path().extension(), ".replay") << e.path();
        EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << e.path();
    }
}

TEST_F(ReplayShelfFiles, AFolderThatCannotBeMadeIsAnError) {
    fs::create_directories(dir);
    { std::ofstream(dir / "file") << "x"; }
    // The path leads through a regular file, so creating the folder fails even for a user whom
    // permission bits would not stop.
    ReplayShelf shelf((dir / "file" / "replays").string());
    std::string error;
    EXPECT_FALSE(shelf.Keep(Replay{}, &error));
    EXPECT_NE(error.find((dir / "file" / "replays").string() + ": cannot be made"), std::string::npos) << error;
}

}  // namespace
