/*
 * Runs the command line inside the test process, with a fake game behind it and string streams in
 * place of the terminal. The tests go through RunCli and judge the exit code and both streams. The
 * rule they hold the commands to is that wrong arguments give code 2, a message on the error
 * stream and nothing on the output stream, while results of a good run go to the output stream.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/Cli.h"
#include "tests/app/FakeGame.h"

namespace {

struct Ran {
    int code;
    std::string out, err;
};
Ran RunCli(std::vector<std::string> args) {
    // The parser expects the program's name first, as in argv, so the cases can leave it out.
    args.insert(args.begin(), "stairhop");
    std::ostringstream out, err;
    const int code = cli::Run(args, fake::Backend(), out, err);
    return {code, out.str(), err.str()};
}

TEST(Cli, ArgumentErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> said;  // all of these appear in the message
    };
    // Many rows sit just past a limit. 18446744073709551616 is 2^64, one more than an unsigned
    // 64-bit seed can hold, and -5 must be refused instead of wrapping round to a huge seed. "nan"
    // compares false with both ends of a range, so a check that only looks for too small or too
    // large would let it pass. Stages 1-1000000 with 100 runs are each valid alone, but multiply
    // to 100000000 runs.
    const Case cases[] = {
        {{"play", "--headless", "--stage", "0"}, {"--stage", "at least 1", "'0'"}},
        {{"play", "--headless", "--stage", "two"}, {"--stage", "'two'"}},
        {{"play", "--headless", "--seed", "-5"}, {"--seed", "unsigned 64-bit"}},
        {{"play", "--headless", "--seed", "18446744073709551616"}, {"--seed"}},
        {{"play", "--headless", "--bot", "genius"}, {"--bot", "perfect|human|random", "'genius'"}},
        {{"play", "--headless", "--bogus"}, {"--bogus"}},
        {{"shot"}, {"OUT.png"}},
        {{"shot", "--size", "10x10", "a.png"}, {"--size", "16 to 8192", "'10x10'"}},
        {{"shot", "--size", "wide", "a.png"}, {"--size", "WxH"}},
        {{"shot", "--at", "midway", "a.png"}, {"--at", "midway"}},
        {{"shot", "--time", "-1", "a.png"}, {"--time"}},
        {{"shot", "--time", "nan", "a.png"}, {"--time", "from 0 to 900", "'nan'"}},
        {{"shot", "--time", "inf", "a.png"}, {"--time", "from 0 to 900"}},
        {{"play", "--headless", "--stage", "2000000000"}, {"--stage", "at most 1000000000", "'2000000000'"}},
        {{"play", "--frames", "2147483647"}, {"--frames", "at most 1000000000"}},
        {{"road"}, {"--stage"}},
        {{"road", "--stage", "2", "--to", "-1"}, {"--to"}},
        {{"sim", "--runs", "-1"}, {"--runs", "at least 1"}},
        {{"sim", "--runs", "0"}, {"--runs", "at least 1"}},
        {{"sim", "--stages", "5-2"}, {"--stages", "A-B", "after the last"}},
        {{"sim", "--stages", "0-3"}, {"--stages", "A-B"}},
        {{"sim", "--stages", "1-x"}, {"--stages", "'1-x'"}},
        {{"sim", "--format", "xml"}, {"--format", "table|json|csv"}},
        {{"sim", "--jobs", "0"}, {"--jobs"}},
        {{"sim", "--stages", "1-1000000", "--runs", "100"}, {"100000000 runs", "at most"}},
        {{"frobnicate"}, {"frobnicate"}},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const Ran r = RunCli(c.args);
        EXPECT_EQ(r.code, 2) << joined;
        EXPECT_EQ(r.out, "") << joined << ": results only on success";
        for (const auto& s : c.said) EXPECT_NE(r.err.find(s), std::string::npos) << joined << " said: " << r.err;
    }
}

TEST(Cli, PlayWithoutADisplaySaysSoInOneLineAndLetsTheBotPlayHeadless) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. With a real one the command could
    // open a window, and this test would no longer see the headless path.
    if ((driver && *driver) || (display && *display) || (wayland && *wayland)) GTEST_SKIP() << "a display is present";
    const Ran r = RunCli({"play", "--bot", "perfect", "--stage", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    // The parser rejects extra text around the object, so this also proves that the notice stayed
    // out of the output stream.
    EXPECT_EQ(nlohmann::json::parse(r.out)["stage"], 2);
}

TEST(Cli, HelpAndVersionGoToStdout) {
    const Ran help = RunCli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* command : {"play", "road", "sim", "profile", "table", "events", "achievements", "leaderboard"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    const Ran simHelp = RunCli({"sim", "--help"});
    EXPECT_EQ(simHelp.code, 0);
    for (const char* option : {"--stages", "--runs", "--bot", "--seed", "--format", "--jobs"})
        EXPECT_NE(simHelp.out.find(option), std::string::npos) << option;
    const Ran version = RunCli({"--version"});
    EXPECT_EQ(version.code, 0);
    // The whole text is compared, so a script can rely on one line with the name and the version.
    EXPECT_EQ(version.out, std::string("stairhop ") + STAIRHOP_VERSION + "\n");
}

TEST(Cli, CommandsRunOnTheBackendWithTheirOptions) {
    const Ran play = RunCli({"play", "--headless", "--stage", "4", "--seed", "12", "--bot", "random"});
    ASSERT_EQ(play.code, 0) << play.err;
    const auto j = nlohmann::json::parse(play.out);
    EXPECT_EQ(j["stage"], 4);
    EXPECT_EQ(j["seed"], 12u);
    EXPECT_EQ(j["bot"], "random");

    const Ran road = RunCli({"road", "--stage", "4", "--to", "20"});
    ASSERT_EQ(road.code, 0) << road.err;
    // One line for each of the floors 0 to 20 makes 21 lines, hence more than 20.
    EXPECT_GT(std::count(road.out.begin(), road.out.end(), '\n'), 20);

    const Ran sim = RunCli({"sim", "--stages", "2-3", "--runs", "2", "--format", "csv", "--jobs", "2"});
    ASSERT_EQ(sim.code, 0) << sim.err;
    // A header and one row each for stages 2 and 3 make three lines; the two runs of a stage share
    // its row.
    EXPECT_EQ(std::count(sim.out.begin(), sim.out.end(), '\n'), 3) << sim.out;
    EXPECT_EQ(sim.err, "") << "no progress bar when stderr is not a terminal";

    // No arguments at all is not an error: it plays the demo, which starts with stage 1.
    const Ran demo = RunCli({});
    EXPECT_EQ(demo.code, 0) << demo.err;
    EXPECT_NE(demo.out.find("Stage 1 (Chaser"), std::string::npos) << demo.out;
}

}  // namespace
