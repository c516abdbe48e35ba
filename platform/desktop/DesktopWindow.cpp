#include "platform/desktop/DesktopWindow.h"

#include "platform/desktop/GlApi.h"
#include <dlfcn.h>
#include <sched.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

#include "platform/PreferenceStore.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/RunBeside.h"
#include "platform/desktop/SpriteCache.h"

namespace eng::desktop {

namespace {
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return std::strcmp(driver, "dummy") != 0;
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

#ifdef STAIRHOP_SANITIZE_BUILD
// Under X11 one libdbus allocation outlives the process by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// The leak check at exit walks the dynamic thread-local blocks it saw handed out, and with
// the GL driver's libraries loaded one of those entries can hold garbage, depending on the
// process's layout (the length of the program's path was enough to bring it on): the check
// then crashes instead of reporting. Not following them keeps the check; the game's own
// thread-locals are static and still scanned. Options given in the environment still win.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

void PinGraphicsLibraries() {
#ifdef STAIRHOP_SANITIZE_BUILD
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
#endif
}

void SetGraphicsEnvironment() {
#ifndef __EMSCRIPTEN__
    static std::once_flag once;
    std::call_once(once, [] {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
            setenv("LP_NUM_THREADS", std::to_string(std::max(1, CPU_COUNT(&cpus) - 1)).c_str(), 0);
        setenv("XCOMPOSEFILE", "/dev/null", 0);
    });
#endif
}

DesktopWindow::~DesktopWindow() { Close(); }

void DesktopWindow::SetIcon(Picture pic) {
    // The shipped icon when the art has one; else a few steps drawn here, never none.
    SDL_Surface* icon = nullptr;
    if (!pic.rgba.empty()) {
        icon = SDL_CreateRGBSurfaceWithFormatFrom(pic.rgba.data(), pic.width, pic.height, 32, pic.width * 4,
                                                  SDL_PIXELFORMAT_RGBA32);
        if (icon) SDL_SetWindowIcon(window_, icon);
    } else if ((icon = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32))) {
        SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 95, 180, 245, 255));
        for (int i = 0; i < 3; ++i) {
            const SDL_Rect top{6 + i * 17, 46 - i * 11, 18, 8}, side{6 + i * 17, 54 - i * 11, 18, 5};
            SDL_FillRect(icon, &top, SDL_MapRGBA(icon->format, 108, 194, 74, 255));
            SDL_FillRect(icon, &side, SDL_MapRGBA(icon->format, 90, 59, 34, 255));
        }
        const SDL_Rect body{42, 14, 8, 12}, head{42, 6, 8, 7};
        SDL_FillRect(icon, &body, SDL_MapRGBA(icon->format, 255, 216, 74, 255));
        SDL_FillRect(icon, &head, SDL_MapRGBA(icon->format, 255, 225, 200, 255));
        SDL_SetWindowIcon(window_, icon);
    }
    if (icon) SDL_FreeSurface(icon);
}

void DesktopWindow::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    resetStatus_ = nullptr;
    simulatedLoss_ = failRecreate_ = false;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

bool DesktopWindow::Open(const WindowOptions& o, std::string* why) {
    PinGraphicsLibraries();
    SetGraphicsEnvironment();
    // The icon is decoded while SDL opens the window.
    auto icon = RunBeside([] {
        Picture pic;
        if (!LoadPicture(ArtDirectory() + "/icon.png", &pic, nullptr)) pic = {};
        return pic;
    });
    prefs_ = o.prefs;
    if (!DisplayAvailable()) {
        if (why) *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = std::string("no display: ") + SDL_GetError();
        return false;
    }
    ownsVideo_ = true;
    SDL_DisplayMode mode{};
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        usable = {0, 0, mode.w, mode.h};
    glm::ivec2 size = o.size;
    if (size.x <= 0 || size.y <= 0) {
        size = DefaultWindowSize({usable.w, usable.h});
        if (prefs_ && prefs_->HasKey(kWidthKey) && prefs_->HasKey(kHeightKey))
            size = {prefs_->GetInt(kWidthKey), prefs_->GetInt(kHeightKey)};
        // A remembered size from a bigger screen must still fit this one.
        if (usable.w > 0 && usable.h > 0) size = glm::min(size, glm::ivec2(usable.w, usable.h));
        size = glm::max(size, kMinWindowSize);
    }
    fullscreen_ = !o.hidden && prefs_ && prefs_->GetInt(kFullscreenKey, 0) != 0;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // GL 3.3 core first, then GLES 3.0: the shaders are written for both. The profile is
    // set before the window is made: on X11 it decides between GLX and EGL.
    std::string last;
    for (const bool gles : {false, true}) {
#ifdef __EMSCRIPTEN__
        if (!gles) continue;  // a browser offers WebGL2, which is ES 3.0
#endif
        SetProfile(gles);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
        if (!window_) {
            last = SDL_GetError();
            continue;
        }
        if (CreateContext(gles, &last)) break;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        if (why) *why = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + last;
        Close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWindowSize.x, kMinWindowSize.y);
    SetIcon(icon.get());
    vsync_ = o.vsync;
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    return true;
}

void DesktopWindow::SetProfile(bool gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

namespace {
// The reset query of the current context, or null when it has none or would never report
// a loss. A driver hands out an entry point for any name, so the name is only looked up
// where the version or an extension promises it.
unsigned (*FindResetQuery(bool gles))() {
    GLint strategy = 0;
    glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    glGetError();  // a context without robustness does not know the name
    if (strategy != GL_LOSE_CONTEXT_ON_RESET) return nullptr;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const int version = major * 10 + minor;
    const char* name = nullptr;
    if (version >= (gles ? 32 : 45)) name = "glGetGraphicsResetStatus";
    else if (SDL_GL_ExtensionSupported("GL_KHR_robustness")) name = gles ? "glGetGraphicsResetStatusKHR" : "glGetGraphicsResetStatus";
    else if (!gles && SDL_GL_ExtensionSupported("GL_ARB_robustness")) name = "glGetGraphicsResetStatusARB";
    else if (gles && SDL_GL_ExtensionSupported("GL_EXT_robustness")) name = "glGetGraphicsResetStatusEXT";
    return name ? reinterpret_cast<unsigned (*)()>(SDL_GL_GetProcAddress(name)) : nullptr;
}
}  // namespace

bool DesktopWindow::CreateContext(bool gles, std::string* why) {
    // Robust first (a GPU reset is then reported rather than undefined), plain when the
    // driver refuses one.
    SetProfile(gles);
    for (const bool robust : {true, false}) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                            robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            if (why) *why = SDL_GetError();
            continue;
        }
        gles_ = gles;
        resetStatus_ = robust ? FindResetQuery(gles) : nullptr;
        return true;
    }
    return false;
}

bool DesktopWindow::ContextLost() {
    if (simulatedLoss_) return true;
    // GL_NO_ERROR is 0; anything else names who caused the reset, and the context is lost.
    return resetStatus_ && resetStatus_() != 0;
}

void DesktopWindow::SimulateContextLoss(bool failRecreate) {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    simulatedLoss_ = true;
    failRecreate_ = failRecreate;
}

bool DesktopWindow::RecreateContext(std::string* why) {
    if (!window_) {
        if (why) *why = "no window";
        return false;
    }
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    simulatedLoss_ = false;
    if (failRecreate_) {
        failRecreate_ = false;
        if (why) *why = "no new context could be made (simulated)";
        return false;
    }
    if (!CreateContext(gles_, why)) return false;
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    return true;
}

glm::ivec2 DesktopWindow::windowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 DesktopWindow::drawableSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void DesktopWindow::ToggleFullscreen() {
    if (!window_) return;
#ifdef __EMSCRIPTEN__
    // The page asks the browser (web/phone.js), which lays the canvas out itself; SDL's own
    // request would resize the canvas past the page's safe area.
    EM_ASM({ if (Module.toggleFullscreen) Module.toggleFullscreen(); });
    return;
#endif
    // Leaving fullscreen returns to the windowed size, so remember that first.
    if (!fullscreen_) RememberPlacement();
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (prefs_) prefs_->SetInt(kFullscreenKey, fullscreen_ ? 1 : 0);
}

void DesktopWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void DesktopWindow::RememberPlacement() {
    if (!prefs_ || !window_) return;
    if (!fullscreen_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
        const glm::ivec2 s = windowSize();
        if (s.x > 0 && s.y > 0 && (prefs_->GetInt(kWidthKey) != s.x || prefs_->GetInt(kHeightKey) != s.y)) {
            prefs_->SetInt(kWidthKey, s.x);
            prefs_->SetInt(kHeightKey, s.y);
        }
    }
    if (prefs_->GetInt(kFullscreenKey, -1) != (fullscreen_ ? 1 : 0)) prefs_->SetInt(kFullscreenKey, fullscreen_ ? 1 : 0);
}

}  // namespace eng::desktop
