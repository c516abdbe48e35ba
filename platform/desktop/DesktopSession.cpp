#include "platform/desktop/DesktopSession.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/PreferenceStore.h"
#include "platform/SliceQueue.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FrameGaps.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/RunBeside.h"
#include "platform/desktop/StartupClock.h"

namespace eng::desktop {

namespace {
// How long the not-saved notice stays up: long enough to read twice.
constexpr uint64_t kNoticeMs = 8000;
// The longest a still window sleeps between looks at the session's state.
constexpr int kIdleWakeMs = 500;
// Process CPU time: Mesa's software rasteriser draws on worker threads, and their time is
// part of what a frame costs.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
double TicksToMs(uint64_t ticks) {
    return static_cast<double>(ticks) * 1e3 / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

float ClampFrameTime(double s) {
    // Written as a negated comparison so that NaN also gives 0. A stall of 0.5 s comes out as 1/15
    // s, about 0.067.
    if (!(s > 0.0)) return 0.f;
    return static_cast<float>(std::min<double>(s, kMaxFrameSeconds));
}

bool ChangesStillFrame(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_WINDOWEVENT:  // exposed, resized, shown, focus: the overlay is drawn again
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: return true;
        default: return false;  // pointer motion, key releases, text input: nothing shown changes
    }
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // Nearest rank counts from 1: for 10 values, 95 percent gives ceil(9.5) = 10, so index 9, the
    // largest. 0 percent gives rank 0, which the clamp lifts to 1, the smallest; without it the
    // index would wrap below zero.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(v.size()));
    const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(v.size()))) - 1;
    return v[i];
}

DesktopSession::DesktopSession(World& world, DesktopWindow& window, GlRenderer& renderer)
    : world_(world), window_(window), renderer_(renderer) {
    world_.application().platform = RuntimePlatform::LinuxPlayer;
    // The game sees a screen of fixed canvas size whatever the window measures; CanvasPoint brings
    // pointer positions into the same coordinates.
    world_.input().SetScreenSize(kCanvasWidth, kCanvasHeight);
}

void DesktopSession::OpenAudio() {
    if (audioOpened_) return;
    audioOpened_ = true;
    std::string why;
    if (!audio_.Open(&why)) Log::Warning("sound is off: " + why + "; playing silently");
}

bool DesktopSession::RecoverContext() {
    Log::Warning("the graphics context was lost (a GPU reset); making a new one and drawing on");
    // The old objects went with the lost context, so the renderer drops them before a new context
    // exists and Open builds fresh ones in it. If either step fails, graphicsFailed_ keeps Draw
    // from touching GL again and quit_ ends the loop.
    renderer_.ForgetGpuObjects();
    std::string why;
    if (window_.RecreateContext(&why) && renderer_.Open(window_.gles(), &why)) return true;
    Log::Error("the graphics context could not be made again (" + why + "); closing the window, progress is kept");
    graphicsFailed_ = true;
    quit_ = true;
    return false;
}

void DesktopSession::OpenControllers() {
    // Looking for pads takes a while on some machines: only after the first frame shows.
    if (padsOpened_) return;
    // Set before the attempt, so a failed start is not tried again. ownsPads_ is set only on
    // success, which keeps the destructor from shutting down a subsystem this session did not
    // start.
    padsOpened_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    ownsPads_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) pads_.push_back(pad);
}

DesktopSession::~DesktopSession() {
    SliceQueue::Drop(this);
    audio_.Close();
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (ownsPads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

glm::vec2 DesktopSession::CanvasPoint(int x, int y, bool* inside) const {
    const auto p = WindowToCanvas({static_cast<float>(x), static_cast<float>(y)}, window_.windowSize(), window_.drawableSize());
    *inside = p.has_value();
    // A point that maps to no canvas position comes back as (0, 0), itself a valid point, so
    // callers must look at *inside first.
    return p.value_or(glm::vec2(0.f));
}

void DesktopSession::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    redraw_ = true;
    pressed_.reset();
    world_.SendApplicationPause(paused);
    audio_.SetPaused(paused);
}

void DesktopSession::Apply(Command c) {
    Input& in = world_.input();
    switch (c) {
        case Command::Left: in.PressLeft(); break;
        case Command::Right: in.PressRight(); break;
        case Command::Back: in.PressBack(); break;
        case Command::PressFocused:
            // With no control in focus the press does nothing.
            if (Button* b = collector_.FocusedButton(world_)) b->Click();
            break;
        case Command::FocusNext:
        case Command::FocusPrevious:
            padInUse_ = true;  // the mark shows which control the press goes to
            collector_.MoveFocus(world_, c == Command::FocusNext ? 1 : -1);
            break;
        case Command::ToggleFullscreen: window_.ToggleFullscreen(); break;
        case Command::Quit: quit_ = true; break;
        case Command::None: break;
    }
}

void DesktopSession::HandleEvent(const SDL_Event& e) {
    if (ChangesStillFrame(e)) redraw_ = true;
    // A player's input means the window is in front of them, whatever was said before.
    if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONDOWN) hidden_ = false;
    if (filter_ && filter_(e)) return;
    switch (e.type) {
        case SDL_QUIT: quit_ = true; return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    world_.SendApplicationFocus(false);
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: hidden_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: world_.SendApplicationFocus(true); break;
                case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                default: break;
            }
            return;
        case SDL_KEYDOWN: {
            if (e.key.repeat) return;
            const Command c = MapKey(e.key.keysym.sym, e.key.keysym.mod);
            // Quitting and fullscreen work while paused; any other key lifts the pause.
            if (paused_ && c != Command::Quit && c != Command::ToggleFullscreen) {
                SetPaused(false);
                return;
            }
            padInUse_ = padInUse_ && c != Command::Left && c != Command::Right;
            Apply(c);
            return;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (paused_) {
                SetPaused(false);
                return;
            }
            bool inside = false;
            const glm::vec2 p = CanvasPoint(e.button.x, e.button.y, &inside);
            if (!inside) {
                // The bars beside the picture (a turned phone, a wide window) belong to the
                // road's half on their side: a player taps the screen's edge, not the picture's.
                // The controls take only presses on themselves.
                const glm::vec2 pos{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                if (const auto edge = WindowToNearestCanvas(pos, window_.windowSize(), window_.drawableSize())) {
                    padInUse_ = false;
                    world_.input().PressPointer(*edge);
                }
                return;
            }
            padInUse_ = false;
            // A control under the pointer takes the press; otherwise it reaches the road.
            if (Button* b = list_.HitTest(p)) pressed_ = b;
            else world_.input().PressPointer(p);
            return;
        }
        case SDL_MOUSEBUTTONUP: {
            Button* b = pressed_.get();
            pressed_.reset();
            if (!b) return;
            bool inside = false;
            const glm::vec2 p = CanvasPoint(e.button.x, e.button.y, &inside);
            // Released over the same control: a click. Sliding off cancels it.
            if (inside && list_.HitTest(p) == b) b->Click();
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Pads found when the subsystem starts are opened there already.
            for (SDL_GameController* open : pads_)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == SDL_JoystickGetDeviceInstanceID(e.cdevice.which))
                    return;
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            return;
        case SDL_CONTROLLERBUTTONDOWN: {
            if (paused_) {
                SetPaused(false);
                return;
            }
            padInUse_ = true;
            Apply(MapControllerButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)));
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const Command c = MapControllerAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
            // A stick held over sends many events: only crossing into a side is a press.
            if (c != stickHeld_ && c != Command::None && !paused_) {
                padInUse_ = true;
                Apply(c);
            }
            stickHeld_ = c;
            return;
        }
        default: return;
    }
}

void DesktopSession::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void DesktopSession::Draw() {
    if (graphicsFailed_ || (window_.ContextLost() && !RecoverContext())) return;
    FrameGaps::FrameBegins();
    const double start = CpuMs();
    FrameState state;
    state.pressed = pressed_.get();
    state.showFocus = padInUse_;
    state.paused = paused_;
    if (!notice_.empty() && SDL_GetTicks64() < noticeUntilMs_) state.notice = &notice_;
    noticeDrawn_ = state.notice != nullptr;
    redraw_ = false;
    collector_.Collect(world_, state, list_);
    if (ghostWorld_ && ghostRoot_) ghostCollector_.CollectGhost(*ghostWorld_, ghostRoot_, ghostAlpha_, list_);
    const glm::ivec2 d = window_.drawableSize();
    stats_ = renderer_.Draw(list_, d.x, d.y);
    window_.Swap();
    if (++framesDrawn_ == 1) {
        firstFrameMs_ = MsSinceProgramStart();
        firstFrameTicks_ = SDL_GetPerformanceCounter();
    }
    if (recording_ && !times_.empty()) times_.back().drawMs = CpuMs() - start;
    FrameGaps::FrameEnds();
    // The frame is on screen; what the next one would make first is made in the time the
    // loop would otherwise sleep through.
    renderer_.BetweenFrames();
}

void DesktopSession::IdleTurn(int maxWaitMs) {
    const uint64_t now = SDL_GetTicks64();
    const bool noticeShows = !notice_.empty() && now < noticeUntilMs_;
    if (noticeShows != noticeDrawn_) redraw_ = true;
    if (redraw_ && !hidden_) Draw();
    int wait = std::max(maxWaitMs, 1);
    // Woken when the notice is due to go, so it does not stay up on a still screen.
    if (noticeShows) wait = static_cast<int>(std::clamp<uint64_t>(noticeUntilMs_ - now, 1, static_cast<uint64_t>(wait)));
    SDL_WaitEventTimeout(nullptr, wait);
    // What woke the wait is handled now; this also takes the mark SDL's wait leaves in the
    // queue, which would otherwise end the next pump before the events behind it.
    PumpEvents();
}

void DesktopSession::WatchUnsavedProgress() {
    // notice_ is never cleared, even after its time on screen runs out, so it also marks that the
    // player was told and keeps the message to once per session.
    if (!notice_.empty()) return;
    const PreferenceStore& prefs = world_.prefs();
    if (prefs.UnsavedChanges() == 0) return;
    // A write that failed gives the more exact reason, so it comes before the general one; with
    // neither, the notice ends in a plain full stop.
    const std::string& why = prefs.LastWriteError().empty() ? prefs.NotSavedReason() : prefs.LastWriteError();
    notice_ = "Progress is not being saved" + (why.empty() ? std::string(".") : ": " + why);
    noticeUntilMs_ = SDL_GetTicks64() + kNoticeMs;
}

void DesktopSession::Frame(float dt) {
    BeginFrameTimes();
    StepWorld(dt);
    DrawStepped();
}

void DesktopSession::BeginFrameTimes() {
    // Sound starts after the first frame; a page opens it in a slice of its own after a
    // frame, since making the audio context and the mixer there costs a frame's worth.
    if (framesDrawn_ > 0 && !audioAsked_) {
        audioAsked_ = true;
        RunWhenFree(this, [this] { OpenAudio(); });
    }
    if (recording_ && latestOnly_ && !times_.empty()) times_.back() = {};
    else if (recording_ && times_.size() < times_.capacity()) times_.push_back({});
    else if (recording_) recording_ = false;  // a very long run keeps the first 65536 frames
    frameWallStart_ = SDL_GetPerformanceCounter();
    if (recording_) times_.back().atMs = framesDrawn_ > 0 ? TicksToMs(frameWallStart_ - firstFrameTicks_) : 0.0;
}

void DesktopSession::DrawStepped() {
    Draw();
    if (recording_) times_.back().wallMs = TicksToMs(SDL_GetPerformanceCounter() - frameWallStart_);
}

void DesktopSession::StepWorld(float dt) {
    if (paused_) return;
    const double start = CpuMs();
    world_.Step(dt);
    audio_.Sync(world_);
    // A frame of fixed steps may take several: its step time is all of theirs.
    if (recording_) times_.back().stepMs += CpuMs() - start;
    WatchUnsavedProgress();
    if (world_.application().quitRequested()) quit_ = true;
}

void DesktopSession::Run(const std::function<void(float)>& beforeStep, const std::function<bool()>& done,
                         const std::function<void()>& afterStep) {
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Draw();
    OpenAudio();
    OpenControllers();
    while (!quit_ && !(done && done())) {
        PumpEvents();
        if (quit_) break;
        const uint64_t now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - last) / freq;
        last = now;
        if (paused_ || hidden_) {
            // Nothing moves: the overlay is drawn when it may have changed (never while the
            // window cannot be seen), and the loop sleeps until an event. The wake-up now and
            // then only keeps a quit from elsewhere in the process from waiting long.
            IdleTurn(kIdleWakeMs);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const float dt = ClampFrameTime(elapsed);
        BeginFrameTimes();
        if (fixedStep_ > 0.f) {
            owed_ += static_cast<double>(dt) * speed_;
            while (owed_ >= fixedStep_ && !quit_ && !paused_ && !(done && done())) {
                if (beforeStep) beforeStep(fixedStep_);
                StepWorld(fixedStep_);
                if (afterStep) afterStep();
                owed_ -= fixedStep_;
            }
            DrawStepped();
        } else {
            if (beforeStep) beforeStep(dt);
            StepWorld(dt);
            if (afterStep) afterStep();
            DrawStepped();
        }
        // Vsync paces 60 frames a second; a 30 setting, or a driver without vsync, waits
        // out the rest of the frame here.
        const int fps = std::clamp(world_.application().targetFrameRate(), 1, 240);
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        const double wait = 1.0 / fps - spent;
        if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    window_.RememberPlacement();
    world_.SendApplicationQuit();
}

}  // namespace eng::desktop
