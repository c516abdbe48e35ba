#pragma once
// The SDL window with its OpenGL 3.3 core context (ES 3.0 when only that is offered):
// resizable, HiDPI-aware (drawing uses the drawable size), fullscreen on request, and
// its size and fullscreen flag kept in the preference store between runs.
#include <SDL.h>

#include <glm/glm.hpp>
#include <string>

namespace eng {
class PreferenceStore;
}

namespace eng::desktop {

struct Picture;

struct WindowOptions {
    std::string title = "Stairhop";
    glm::ivec2 size{0, 0};  // 0: the remembered size, else the default portrait size
    bool hidden = false;    // offscreen frames (shot, tests)
    bool vsync = true;
    PreferenceStore* prefs = nullptr;  // where the size and fullscreen flag are remembered
};

// True when a window can be asked for: a display server is named, or SDL is told which
// video driver to use.
bool DisplayAvailable();

// Keeps Mesa's libraries loaded in sanitizer builds, so the leak check at exit can still
// name their allocations (no-op otherwise).
void PinGraphicsLibraries();

// Sets what the graphics libraries read from the environment, unless the user chose:
// - Mesa's software rasteriser starts a thread per core of the machine; held to fewer cores
//   (taskset, a container quota) the extra threads only contend. This asks for one per core
//   the process may run on, but one: the thread that records the frames and swaps them keeps
//   a core of its own. On two cores, a frame split between two rasteriser threads costs more
//   CPU than one thread filling it (their hand-offs, about a sixth of a millisecond a frame,
//   more in a busy one), and one thread still fills a busy frame in a few milliseconds, well
//   inside the frame's time. Many-core machines lose next to nothing by it.
// - Xlib reads its locale's whole compose table (thousands of lines) when SDL opens its
//   input method, about half the time SDL takes to start on X11. Compose sequences only
//   make text, and the game takes keys, never text, so the table is an empty one.
// Writing the environment while another thread reads it (a worker opening fonts or art, a
// service's bus) can crash that reader, so it is called before any thread starts: first
// thing in main, and in Open and GameWindow::Open before their workers, for programs
// without that main (tests, benchmarks). Only the first call writes.
void SetGraphicsEnvironment();

class DesktopWindow {
public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // False with a one-line *why: no display, no GL 3.3, ...
    bool Open(const WindowOptions& options, std::string* why);
    void Close();

    glm::ivec2 windowSize() const;
    glm::ivec2 drawableSize() const;
    bool gles() const { return gles_; }
    // Robust contexts (asked for where the driver offers them) say when a GPU reset lost
    // the context; without one, a loss is never reported. Checked once per frame.
    bool robust() const { return resetStatus_ != nullptr; }
    bool ContextLost();
    // A new context for the same window, made current; the old one and every object in it
    // are gone. False with *why when none can be made.
    bool RecreateContext(std::string* why);
    // Test hook: destroys the context now, as a GPU reset would lose it; the next
    // ContextLost() reports it. With failRecreate, RecreateContext then fails too.
    void SimulateContextLoss(bool failRecreate = false);
    bool fullscreen() const { return fullscreen_; }
    void ToggleFullscreen();
    void Swap();
    // Remembers the window's size (when not fullscreen) and its fullscreen flag.
    void RememberPlacement();
    SDL_Window* sdl() const { return window_; }

    static constexpr const char* kWidthKey = "DesktopWindowWidth";
    static constexpr const char* kHeightKey = "DesktopWindowHeight";
    static constexpr const char* kFullscreenKey = "DesktopFullscreen";

    // Where the size and fullscreen flag are remembered from now on (a new world's store).
    void SetPrefs(PreferenceStore* prefs) { prefs_ = prefs; }

private:
    void SetIcon(Picture picture);
    static void SetProfile(bool gles);
    bool CreateContext(bool gles, std::string* why);

    using ResetStatusFn = unsigned (*)();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    PreferenceStore* prefs_ = nullptr;
    bool gles_ = false;
    ResetStatusFn resetStatus_ = nullptr;
    bool simulatedLoss_ = false, failRecreate_ = false;
    bool vsync_ = true;
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
};

}  // namespace eng::desktop
