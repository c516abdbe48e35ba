// The game ended in the window during the result screen's reward show, by a kill or by a
// clean SIGTERM: the cleared stage and its reward are both kept, and the reward is paid once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/ProgramFixture.h"

namespace {

class RewardOwedWindow : public ProgramFixture, public testing::WithParamInterface<int> {
protected:
    RewardOwedWindow() : ProgramFixture("stairhop_reward_owed") {}

    // The bot plays stage 1 in an offscreen window on the test's profile.
    pid_t StartWindowBot() const {
        const std::string profile = (dir / "profile").string();
        const std::string log = (dir / "window.log").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(STAIRHOP_BINARY, STAIRHOP_BINARY, "play", "--bot", "perfect", "--stage", "1", "--profile",
                    profile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    std::string Show() const { return Program({"profile", "--profile", (dir / "profile").string(), "show"}).out; }
};

TEST_P(RewardOwedWindow, AGameEndedDuringTheShowPaysTheRewardOnce) {
    const pid_t pid = StartWindowBot();
    ASSERT_GT(pid, 0);
    // The clear is stored about three seconds after the goal, the reward ten seconds later.
    bool owed = false;
    for (int i = 0; i < 120 && !owed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        owed = Show().find("reward owed: 100") != std::string::npos;
    }
    ::kill(pid, GetParam());
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(owed) << "the clear never stored its reward as owed:\n" << ReadAll(dir / "window.log");

    const std::string left = Show();
    EXPECT_NE(left.find("stage: 2"), std::string::npos) << left;
    if (GetParam() == SIGTERM) {
        EXPECT_NE(left.find("gold: 100"), std::string::npos) << "a clean exit pays what is owed\n" << left;
        EXPECT_EQ(left.find("reward owed"), std::string::npos) << left;
    } else {
        EXPECT_NE(left.find("gold: 0"), std::string::npos) << left;
    }
    // Every later start finds the reward paid exactly once.
    for (int start = 0; start < 2; ++start) {
        const ProgramRun run = Program({"play", "--frames", "1", "--profile", (dir / "profile").string()},
                                       "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string shown = Show();
        EXPECT_NE(shown.find("gold: 100\n"), std::string::npos) << "start " << start << "\n" << shown;
        EXPECT_EQ(shown.find("reward owed"), std::string::npos) << shown;
        EXPECT_NE(shown.find("stage: 2"), std::string::npos) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, RewardOwedWindow, testing::Values(SIGKILL, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGKILL ? "killed" : "terminated"); });

}  // namespace
