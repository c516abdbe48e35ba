// The game in a real X session: Xvfb as the display, the real `stairhop play` window on a
// fresh profile, and real key and mouse events from xdotool, as a player would send them.
// Nothing waits a fixed time for the game: the window is awaited with `xdotool search
// --sync`, and each step of the run is awaited by polling the stored progress.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/Letterbox.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Waits for `done` to hold, checking every 100 ms, for at most `seconds`.
bool WaitFor(double seconds, const std::function<bool()>& done, const std::function<void()>& nudge = {}) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (nudge) nudge();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// A child process of the test, stopped (by its own id) when the test ends.
struct Child {
    pid_t pid = -1;
    ~Child() { Stop(); }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        if (!WaitFor(5, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    // The exit code once it has ended within `seconds`; -1 when it has not.
    int Wait(double seconds) {
        int status = 0;
        if (!WaitFor(seconds, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Starts Xvfb on a display number it picks itself; the display once it is ready, or empty.
std::string StartXvfb(Child& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    xvfb.pid = fork();
    if (xvfb.pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes the display number once it accepts clients.
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

struct XSession : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("stairhop_x_session_" + std::to_string(getpid()));
    fs::path profile = dir / "profile";
    Child xvfb, game;
    std::string env;  // the environment every command of the session runs in
    std::string window;
    glm::ivec2 size{0};

    void SetUp() override {
        for (const char* program : {"Xvfb", "xdotool"})
            if (!Installed(program))
                GTEST_SKIP() << program << " is not installed (Debian packages xvfb and xdotool; scripts/setup.sh installs them)";
        fs::remove_all(dir);
        fs::create_directories(profile);
        const std::string display = StartXvfb(xvfb);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        // Everything the game might write goes under the test's folder.
        env = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + display + " SDL_AUDIODRIVER=dummy HOME='" +
              dir.string() + "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
              (dir / "data").string() + "' XDG_CACHE_HOME='" + (dir / "cache").string() + "' XDG_STATE_HOME='" +
              (dir / "state").string() + "' ";
    }
    void TearDown() override {
        game.Stop();
        xvfb.Stop();
        fs::remove_all(dir);
    }

    void StartGame() { Start("play --profile '" + profile.string() + "' --stats"); }
    // The program with these arguments, its output in out.txt and err.txt.
    void Start(const std::string& args) {
        const std::string command = "exec " + env + "'" + STAIRHOP_BINARY + "' " + args + " >'" +
                                    (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
        game.pid = fork();
        if (game.pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    int X(const std::string& args) { return std::system((env + "xdotool " + args + " >/dev/null 2>&1").c_str()); }
    // A left click at a point of the canvas (centre origin, y up, as the screens place things).
    void ClickCanvas(glm::vec2 canvas) {
        const eng::desktop::Viewport v = eng::desktop::Letterbox(size.x, size.y);
        const float k = static_cast<float>(v.width) / eng::desktop::kCanvasWidth;
        const int x = v.x + static_cast<int>((canvas.x + eng::desktop::kCanvasWidth * 0.5f) * k);
        const int y = (size.y - v.y - v.height) + static_cast<int>((eng::desktop::kCanvasHeight * 0.5f - canvas.y) * k);
        X("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    std::string Profile() {
        return Output(env + "'" + STAIRHOP_BINARY + "' profile --profile '" + profile.string() + "' show 2>&1");
    }
    int FailCount() {
        const std::string shown = Profile();
        const size_t at = shown.find("fail count: ");
        return at == std::string::npos ? -1 : std::atoi(shown.c_str() + at + 12);
    }
    std::string Read(const char* name) {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Canvas points of a tap on either half that hit no control on any of the screens used.
constexpr glm::vec2 kLeftHalf{-420.f, 300.f}, kRightHalf{420.f, 300.f};

}  // namespace

TEST_F(XSession, APlayerStartsFailsReturnsToTheLobbyAndQuits) {
    StartGame();
    window = Output(env + "timeout 15 xdotool search --sync --name '^Stairhop$' 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "no game window appeared; the game said: " << Read("err.txt");
    ASSERT_EQ(X("windowfocus --sync " + window), 0);
    const std::string geometry = Output(env + "xdotool getwindowgeometry --shell " + window);
    for (const char* key : {"WIDTH=", "HEIGHT="}) {
        const size_t at = geometry.find(key);
        ASSERT_NE(at, std::string::npos) << geometry;
        (key[0] == 'W' ? size.x : size.y) = std::atoi(geometry.c_str() + at + std::char_traits<char>::length(key));
    }
    ASSERT_GT(size.x, 0);
    EXPECT_LT(size.x, size.y) << "the window opens in portrait";

    // Two runs of the first stage: Enter presses the focused control (the start button in the
    // lobby, the way back on the result screen), then a tap on the right (the right key) and
    // one on the left half (a mouse click) until the player falls. The road of the default
    // seed climbs to the right first and has no floor to the left after it, so each run
    // fails within two taps; the second fall can only come after the way back to the lobby.
    for (int run = 1; run <= 2; ++run) {
        const bool fell = WaitFor(
            15, [&] { return FailCount() >= run; },
            [&] {
                X("key --clearmodifiers Return");
                X("key --clearmodifiers Right");
                ClickCanvas(kLeftHalf);
            });
        ASSERT_TRUE(fell) << "run " << run << " did not end; the profile shows:\n" << Profile();
    }
    X("key ctrl+q");
    EXPECT_EQ(game.Wait(10), 0) << "Ctrl+Q quits cleanly; the game said: " << Read("err.txt");

    // The stored progress: two failures, the best floor on the board, nothing else spent.
    const std::string shown = Profile();
    EXPECT_NE(shown.find("fail count: 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("s22leaderboard_best_floor_chaser"), std::string::npos) << shown;
    EXPECT_NE(shown.find("gold: 0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("character: 1"), std::string::npos) << "taps in the lobby changed nothing\n" << shown;
    EXPECT_NE(shown.find("DesktopWindowWidth = " + std::to_string(size.x)), std::string::npos)
        << "the window's size is remembered\n" << shown;

    // Each run was recorded in the profile folder, and plays back headless to the same
    // checkpoints and result line: a fall, after the taps the player made.
    for (const char* name : {"last-000001.replay", "last-000002.replay", "best-stage-1.replay"}) {
        const fs::path replay = profile / "replays" / name;
        ASSERT_TRUE(fs::exists(replay)) << name;
        const nlohmann::json info =
            nlohmann::json::parse(Output("'" + std::string(STAIRHOP_BINARY) + "' replay --info --json '" + replay.string() + "'"),
                                  nullptr, false);
        ASSERT_TRUE(info.is_object()) << name;
        EXPECT_EQ(info["stage"], 1) << name;
        EXPECT_FALSE(info["result"]["success"].get<bool>()) << name;
        EXPECT_GE(info["result"]["taps"].get<int>(), 1) << name;
        const std::string played = Output("'" + std::string(STAIRHOP_BINARY) + "' replay --headless '" + replay.string() + "' 2>&1");
        EXPECT_EQ(played.rfind("reproduced: all ", 0), 0u) << name << ": " << played;
    }

    // The stats line, the last thing printed.
    std::string out = Read("out.txt");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const nlohmann::json stats = nlohmann::json::parse(out.substr(out.rfind('\n') + 1), nullptr, false);
    ASSERT_TRUE(stats.is_object()) << out;
    EXPECT_GT(stats.value("frames_drawn", 0), 5) << out;
    EXPECT_GT(stats["draw_ms"].value("p50", 0.0), 0.0) << out;
    EXPECT_GE(stats["draw_ms"].value("p99", 0.0), stats["draw_ms"].value("p50", 0.0)) << out;
}

// The replay viewer in a real X session: the title tells the frame and the speed, and the
// keys pause, speed up and restart the run without reaching it.
TEST_F(XSession, AReplayViewerPausesSpeedsUpAndRestarts) {
    Start("replay '" + std::string(STAIRHOP_SOURCE_DIR) + "/tests/replays/electric-strike.replay'");
    window = Output(env + "timeout 15 xdotool search --sync --name '^Stairhop replay' 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "no replay window appeared; it said: " << Read("err.txt");
    ASSERT_EQ(X("windowfocus --sync " + window), 0);
    const auto title = [&] { return Output(env + "xdotool getwindowname " + window); };
    const auto frame = [&] {
        const std::string t = title();
        const size_t at = t.find("frame ");
        return at == std::string::npos ? -1 : std::atoi(t.c_str() + at + 6);
    };
    const auto shows = [&](const char* text) { return title().find(text) != std::string::npos; };
    ASSERT_TRUE(WaitFor(10, [&] { return frame() > 30; })) << title();

    X("key --clearmodifiers equal");
    EXPECT_TRUE(WaitFor(5, [&] { return shows(", 2x"); })) << title();
    X("key --clearmodifiers space");
    ASSERT_TRUE(WaitFor(5, [&] { return shows("paused"); })) << title();
    const int pausedAt = frame();
    // Held while paused: the frame does not move over several of the viewer's redraws.
    EXPECT_FALSE(WaitFor(1, [&] { return frame() != pausedAt; })) << title();
    X("key --clearmodifiers space");
    ASSERT_TRUE(WaitFor(5, [&] { return frame() > pausedAt; })) << title();
    const int before = frame();
    X("key --clearmodifiers r");
    EXPECT_TRUE(WaitFor(5, [&] { return frame() >= 0 && frame() < before; })) << "R restarts: " << title();
    EXPECT_TRUE(shows(", 2x")) << "the speed is kept over a restart: " << title();

    X("key ctrl+q");
    EXPECT_EQ(game.Wait(10), 1) << "closed before the run's end";
    EXPECT_NE(Read("err.txt").find("the window closed at frame"), std::string::npos) << Read("err.txt");
}
