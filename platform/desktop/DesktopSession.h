#pragma once
// One world played in the window: SDL events become the engine's input (through the
// same rectangles the UI was drawn with), the world steps by the real frame time
// (clamped, so a stall never teleports anyone), the front end and the GL back end draw
// it, and sound follows. Focus loss and minimising pause the game behind an overlay that
// a tap or a key lifts; closing the window or Ctrl+Q ends the session.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/desktop/AudioHookup.h"
#include "platform/desktop/DrawList.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/InputMapping.h"
#include "platform/desktop/SceneCollector.h"

namespace eng {
class World;
}

namespace eng::desktop {

class DesktopWindow;

inline constexpr float kMaxFrameSeconds = 1.f / 15.f;

// The frame time the world steps by: the measured time, never negative and never more
// than kMaxFrameSeconds.
float ClampFrameTime(double seconds);

struct FrameTimes {
    double stepMs = 0, drawMs = 0;  // process CPU time
    double wallMs = 0;               // wall time from the step to the presented frame
    double atMs = 0;                 // wall time from the first frame to this one's start
};

// Events that can change what the window shows while the game stands still: a paused or
// hidden window draws again only after one of these (or when its notice comes or goes).
bool ChangesStillFrame(const SDL_Event& e);

class DesktopSession {
public:
    DesktopSession(World& world, DesktopWindow& window, GlRenderer& renderer);
    ~DesktopSession();

    // Applies one event; the game sees its effect in the next step.
    void HandleEvent(const SDL_Event& e);
    // Drains the event queue.
    void PumpEvents();
    // Steps the world by dt (unless paused), lets sound follow, draws and presents.
    void Frame(float dt);
    // Draws the current state without stepping (the first frame, a paused screen).
    void Draw();
    // One turn of the loop while the game stands still: draws the paused screen if it may
    // have changed (never while hidden), sleeps until an event comes (at most `maxWaitMs`)
    // and handles what came. The clock stands still meanwhile.
    void IdleTurn(int maxWaitMs);
    // Frames until the session ends; `beforeStep` runs before each step (a bot's taps),
    // `afterStep` after it, `done` ends the session when it returns true.
    void Run(const std::function<void(float dt)>& beforeStep = {}, const std::function<bool()>& done = {},
             const std::function<void()>& afterStep = {});
    // Steps of a fixed length instead of the measured frame time (0): the real time that
    // passes, times `speed`, is stepped off in whole steps, none in a short frame and several
    // in a long one, so the world steps exactly as it does headless and a run can be
    // recorded and played again.
    // A speed of 0 holds the world where it is, dropping the time not yet stepped off.
    void SetFixedStep(float seconds, float speed = 1.f) {
        fixedStep_ = seconds;
        speed_ = speed;
        if (speed <= 0.f) owed_ = 0.0;
    }
    float speed() const { return speed_; }

    // Sees every event first; one it returns true for goes no further (a replay's viewer
    // keeps its keys and clicks from reaching the world).
    void SetEventFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }
    // Another world drawn over this one, translucent, from `root` down: a ghost run. The
    // session never steps it nor gives it input; none: no ghost.
    void SetGhost(World* world, const Transform* root, float alpha) {
        ghostWorld_ = world;
        ghostRoot_ = root;
        ghostAlpha_ = alpha;
    }
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // Minimised or hidden: nothing is drawn until the window is shown again.
    bool hidden() const { return hidden_; }
    // A paused or hidden window only draws when this is set: after an event that may change
    // what it shows, or once the pause began.
    bool redrawWanted() const { return redraw_; }
    bool quitRequested() const { return quit_; }
    // The GL context was lost and could not be made again: the session ended for it.
    bool graphicsFailed() const { return graphicsFailed_; }
    void RequestQuit() { quit_ = true; }
    const DrawList& lastFrame() const { return list_; }
    DrawStats lastStats() const { return stats_; }
    int64_t framesDrawn() const { return framesDrawn_; }
    // Wall ms from the program's start to the first frame presented.
    double firstFrameMs() const { return firstFrameMs_; }
    // CPU time per frame of the frames so far, if recording was asked for.
    void RecordTimes(bool on) {
        recording_ = on;
        latestOnly_ = false;
        if (on) times_.reserve(1 << 16);
    }
    // Only the last frame's times, however long the session runs (a page that shows them).
    void RecordLatestTimes() {
        recording_ = latestOnly_ = true;
        times_.reserve(1);
    }
    const std::vector<FrameTimes>& times() const { return times_; }
    AudioHookup& audio() { return audio_; }

private:
    void Apply(Command c);
    // A frame's times begin (when they are recorded), before its steps.
    void BeginFrameTimes();
    // Steps the world by dt unless paused, and lets sound follow.
    void StepWorld(float dt);
    // Draws the frame its steps made; the frame's wall time ends here.
    void DrawStepped();
    // Tells the player once, on screen, when a change to their progress was not saved.
    void WatchUnsavedProgress();
    void OpenControllers();
    // Sound starts after the first frame is shown: opening the device is not worth a later
    // first frame.
    void OpenAudio();
    // A lost context: a new one, and the renderer's GPU objects made again in it.
    bool RecoverContext();
    glm::vec2 CanvasPoint(int x, int y, bool* inside) const;

    World& world_;
    DesktopWindow& window_;
    GlRenderer& renderer_;
    SceneCollector collector_, ghostCollector_;
    World* ghostWorld_ = nullptr;
    const Transform* ghostRoot_ = nullptr;
    float ghostAlpha_ = 0.f;
    DrawList list_;
    DrawStats stats_;
    AudioHookup audio_;
    Ref<Button> pressed_;
    bool paused_ = false;
    bool latestOnly_ = false;
    bool hidden_ = false;
    bool redraw_ = true;
    bool noticeDrawn_ = false;
    bool quit_ = false;
    bool padInUse_ = false;
    Command stickHeld_ = Command::None;
    int64_t framesDrawn_ = 0;
    double firstFrameMs_ = 0;
    uint64_t firstFrameTicks_ = 0;
    bool recording_ = false;
    std::function<bool(const SDL_Event&)> filter_;
    float fixedStep_ = 0.f, speed_ = 1.f;
    double owed_ = 0.0;  // real time not yet stepped off, in fixed steps
    uint64_t frameWallStart_ = 0;
    std::vector<FrameTimes> times_;
    std::vector<SDL_GameController*> pads_;
    bool padsOpened_ = false, ownsPads_ = false;
    bool audioOpened_ = false, audioAsked_ = false, graphicsFailed_ = false;
    std::string notice_;
    uint64_t noticeUntilMs_ = 0;
};

// Percentile (0..100) of a list of values, by nearest rank; 0 for none.
double Percentile(std::vector<double> values, double percent);

}  // namespace eng::desktop
