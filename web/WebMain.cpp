// The game in a browser page: the lobby on the page's canvas, played as the window plays it.
// The desktop session does the work; the browser owns the loop and calls Tick once per
// animation frame. What only a page has is done here: the canvas size, pausing on a hidden
// or frozen page, the browser's back gesture, and the state the page and its tests read
// (window.stairhop).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <malloc.h>

#include <algorithm>

#include <memory>
#include <string>

#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "app/commands/StageFrameProbe.h"
#include "data/ProfileRules.h"
#include "platform/PreferenceStore.h"
#include "platform/ServiceBackends.h"
#include "platform/SliceQueue.h"
#include "platform/World.h"
#include "platform/analytics/EventLog.h"
#include "platform/analytics/EventRecorder.h"
#include "platform/desktop/DesktopSession.h"
#include "stage/RoadFloorData.h"
#include "ui/GameUIManager.h"
#include "web/PageNotifications.h"

namespace {

eng::desktop::DesktopSession* g_session = nullptr;

// Longer than any frame takes, even a slow phone's first ones: a page whose clock moved on
// by this much between two frames was frozen or asleep, and the player is not looking.
constexpr double kAwayMs = 5000;

void ShowProblem(const std::string& text) {
    EM_ASM({ Module.showProblem(UTF8ToString($0)); }, text.c_str());
}

void Pause() {
    if (!g_session) return;
    g_session->SetPaused(true);
    EM_ASM({ (Module.state || (Module.state = {})).paused = true; });
}

// A hidden page (another tab, the phone's home screen) pauses as a minimised window does.
int PauseWhenHidden(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_HIDDEN) Pause();
    return 1;
}

// The stored key of a short name ("gold", "stage"), as the profile tools name them.
std::string StoredKey(const eng::PreferenceStore& prefs, const char* name) {
    return ProfileRules::Resolve(name, "1", prefs, ProfileRules::ShippedTables()).key;
}

bool InLobby(HeadlessStage& game) {
    const GameUIManager* ui = game.scene().ui.get();
    return ui && ui->GoGameStartBtn && ui->GoGameStartBtn->activeInHierarchy();
}

bool ExitAlertShown(HeadlessStage& game) {
    const GameUIManager* ui = game.scene().ui.get();
    return ui && ui->GoExitAlertUI && ui->GoExitAlertUI->activeSelf();
}

eng::EventRecorder* Recorder(HeadlessStage& game) { return game.world().Statics<eng::ServiceBackends>().recorder.get(); }

void Publish(HeadlessStage& game, eng::desktop::DesktopSession& session, const eng::desktop::SpriteCache& sprites) {
    eng::PreferenceStore& prefs = game.world().prefs();
    static const std::string goldKey = StoredKey(prefs, "gold"), stageKey = StoredKey(prefs, "stage");
    const GameView& view = game.View();
    // The previous frame's CPU times and the bytes allocated now, for the page's benchmarks.
    const eng::desktop::FrameTimes last = session.times().empty() ? eng::desktop::FrameTimes{} : session.times().back();
    EM_ASM(
        {
            const s = Module.state || (Module.state = {});
            if (!s.firstFrameMs) s.firstFrameMs = performance.now();  // the first frame is on screen
            s.frames = $0;
            s.paused = !!$1;
            s.gold = $2;
            s.stage = $3;
            s.playing = !!$4;
            s.ended = !!$5;
            s.floor = $6;
            s.persistent = !!$7;
            s.nextRight = !!$8;
            s.lobby = !!$9;
            s.enemyFloor = $10;
            s.stepMs = $11;
            s.drawMs = $12;
            s.heapBytes = $13;
            s.exitAlert = !!$14;
            s.audioBytes = $15;
            s.wasmBytes = HEAP8.length;
        },
        static_cast<double>(session.framesDrawn()), session.paused(), prefs.GetInt(goldKey),
        prefs.GetInt(stageKey, 1), view.running, view.ended, view.playerFloor,
        prefs.IsPersistent(), view.Under() && view.Under()->NextRight == eRoadType::Road, InLobby(game), view.enemyFloor, last.stepMs, last.drawMs, static_cast<double>(mallinfo().uordblks), ExitAlertShown(game),
        static_cast<double>(session.audio().DecodedBytes()));
    // The work waiting beside the frames (a call takes sixteen values at most).
    EM_ASM(
        {
            const s = Module.state;
            s.slices = $0;
            s.artSettled = !!$1;
            s.eventsWaiting = $2;
        },
        static_cast<double>(eng::SliceQueue::waiting()), sprites.Settled(),
        static_cast<double>(Recorder(game) ? Recorder(game)->waiting() : 0));
}

}  // namespace

extern "C" {
// The browser's back gesture, as the Escape key.
EMSCRIPTEN_KEEPALIVE void stairhop_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}
// The page was frozen (the browser's freeze and resume events).
EMSCRIPTEN_KEEPALIVE void stairhop_pause() { Pause(); }
}

// ?measure=STAGE: times the stage's frames (step and collection, no drawing) with the same
// probe the native benchmark uses, publishes the mean ms a frame as Module.measured and the
// heap's growth over them in bytes a frame as Module.measuredGrowth, and ends.
// A page without cross-origin isolation reads the clock to 0.1 ms only, so the frames are
// timed together (the bot's choices included) rather than one by one.
int Measure(int stage, int frames) {
    // The browser first runs wasm from a quick baseline compile and optimises what is hot a
    // moment later; the warm-up frames let it, as a player's first seconds would.
    StageFrameProbe probe(stage, 1200);
    const double heap = static_cast<double>(mallinfo().uordblks);
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i) probe.Frame();
    EM_ASM({ Module.measured = $0; Module.measuredGrowth = $1; }, (emscripten_get_now() - start) / frames,
           (static_cast<double>(mallinfo().uordblks) - heap) / frames);
    return 0;
}

// What the page's frames work on; made once, kept for the page's life (the browser calls
// Tick from its own loop, so nothing may live on main's stack).
struct WebGame {
    std::unique_ptr<HeadlessGame> made;
    HeadlessStage* game = nullptr;
    GameWindow window;
    std::unique_ptr<eng::desktop::DesktopSession> session;
    double lastMs = 0, lastPausedDrawMs = 0;
    glm::ivec2 drawnSize{0, 0};  // the canvas's pixels at the last drawing
    bool slicesPutOff = false;  // the last frame was late and ran none
};
WebGame* g_game = nullptr;

// What a frame leaves for the work a desktop does on threads (art, glyphs, event rows):
// with a 60 Hz frame of 16.7 ms, a few milliseconds keep the frame well inside it.
constexpr double kSliceBudgetMs = 2.5;
constexpr double kLateFrameMs = 1000.0 / 60;

// One animation frame of the browser: input, a step by the time since the last frame, a
// drawing, then slices of the work waiting beside it. A paused game redraws its overlay now
// and then and waits for a tap or a key.
void Step(WebGame& w) {
    eng::desktop::DesktopSession& session = *w.session;
    const double now = emscripten_get_now();
    // Back after a long while: nothing is stepped for the time away (the player was not
    // there to play it); the game waits behind its overlay for them.
    if (now - w.lastMs > kAwayMs) Pause();
    // A canvas that changed size (a rotation, fullscreen, a resized window) was cleared by
    // the browser: it is drawn again in this frame, whatever else waits.
    const glm::ivec2 size = w.window.window.drawableSize();
    const bool resized = size != w.drawnSize;
    w.drawnSize = size;
    if (session.paused()) {
        if (resized || now - w.lastPausedDrawMs > 100) {
            session.Draw();
            w.lastPausedDrawMs = now;
        }
        w.lastMs = now;
        return;
    }
    // A 30 frames a second setting skips the browser's frames in between.
    const int fps = std::clamp(w.game->world().application().targetFrameRate(), 1, 240);
    if (now - w.lastMs < 1000.0 / fps - 4.0) {
        if (resized) session.Draw();
        return;
    }
    const float dt = eng::desktop::ClampFrameTime((now - w.lastMs) / 1000.0);
    w.lastMs = now;
    Publish(*w.game, session, w.window.renderer.sprites());
    session.Frame(dt);
}

void Tick() {
    WebGame& w = *g_game;
    eng::desktop::DesktopSession& session = *w.session;
    session.PumpEvents();
    if (session.quitRequested()) {
        // A page cannot close its tab: it goes back to where the player came from, or says
        // how to leave.
        emscripten_cancel_main_loop();
        if (eng::EventRecorder* recorder = Recorder(*w.game)) recorder->Flush();
        w.game->world().SendApplicationQuit();
        EM_ASM({
            Module.showProblem('Thanks for playing. Close this tab, or reload it to play again.');
            if (history.length > 2) history.go(-2);
        });
        return;
    }
    const double start = emscripten_get_now();
    Step(w);
    // Tests hold the slices to see work wait (and the page write it when it is left).
    if (EM_ASM_INT({ return window.stairhopSlicesHeld ? 1 : 0; })) return;
    // A frame that took a whole frame's time already leaves its slices to the next one, but
    // never two in a row, so a slow machine still gets its art.
    const bool late = emscripten_get_now() - start > kLateFrameMs;
    if (late && !w.slicesPutOff) {
        w.slicesPutOff = true;
        return;
    }
    w.slicesPutOff = false;
    eng::SliceQueue::Run(kSliceBudgetMs, emscripten_get_now);
}

extern "C" {
// The page is hidden or left and syncs its files next. A hidden page draws no frames, so
// the game hears now that it lost the player's eye (it schedules its reminders then), and
// the event rows still waiting are written, so none is lost with the page.
EMSCRIPTEN_KEEPALIVE void stairhop_leave() {
    if (!g_game || !g_game->game) return;
    g_game->game->world().SendApplicationFocus(false);
    if (eng::EventRecorder* recorder = Recorder(*g_game->game)) recorder->Flush();
}

// The page is in front again.
EMSCRIPTEN_KEEPALIVE void stairhop_return() {
    if (g_game && g_game->game) g_game->game->world().SendApplicationFocus(true);
}

// A toast with this text, for the page's tests: a line of any script, drawn as the game
// draws its messages.
EMSCRIPTEN_KEEPALIVE void stairhop_toast(const char* text) {
    if (!g_game || !g_game->game) return;
    if (GameUIManager* ui = g_game->game->scene().ui.get()) ui->ShowToast(text);
}

// Whether a bold character is in the glyph atlas and draws, for the page's tests.
EMSCRIPTEN_KEEPALIVE int stairhop_glyph_ready(int codepoint) {
    return g_game && g_game->window.renderer.glyphs().Has(static_cast<uint32_t>(codepoint), true) ? 1 : 0;
}

// Rows in the event log's file, for the page's tests.
EMSCRIPTEN_KEEPALIVE int stairhop_event_rows() {
    if (!g_game || !g_game->game) return -1;
    eng::EventRecorder* recorder = Recorder(*g_game->game);
    return recorder && recorder->log() ? static_cast<int>(recorder->log()->All().size()) : -1;
}
}

int main() {
    if (const int stage = EM_ASM_INT({ return Module.measureStage || 0; }); stage > 0) return Measure(stage, 600);
    RunRequest request;
    request.services = true;
    request.recordAnalytics = true;
    request.desktopNotifications = false;
    request.profileDir = "/profile";
    std::string message;
    g_game = new WebGame;
    WebGame& w = *g_game;
    try {
        w.made = StageBackend().make(request, &message);
    } catch (const std::exception& e) {
        ShowProblem(std::string("The game could not start: ") + e.what());
        return 1;
    }
    if (!message.empty()) SDL_Log("stairhop: %s", message.c_str());
    w.game = dynamic_cast<HeadlessStage*>(w.made.get());
    if (!w.game) {
        ShowProblem("The game could not start: " + message);
        return 1;
    }
    eng::World& world = w.game->world();
    // The page keeps and shows the reminders; the scene was built with the log's back end,
    // so what an earlier visit scheduled is kept through this start.
    world.Statics<eng::ServiceBackends>().notifications = std::make_shared<PageNotifications>();
    world.application().setUrlOpener([](const std::string& url) {
        return EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; }, url.c_str()) != 0;
    });

    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    eng::desktop::WindowOptions options;
    options.title = world.application().productName;
    options.prefs = nullptr;  // the page decides the canvas's size
    options.size = {static_cast<int>(cssWidth), static_cast<int>(cssHeight)};
    w.window.Prefetch(world);
    std::string why;
    if (!w.window.Open(options, &why)) {
        ShowProblem("This browser cannot show the game: " + why + ". WebGL 2 is needed.");
        return 1;
    }
    w.session = std::make_unique<eng::desktop::DesktopSession>(world, w.window.window, w.window.renderer);
    g_session = w.session.get();
    w.session->RecordLatestTimes();
    SDL_AddEventWatch(PauseWhenHidden, nullptr);
    EM_ASM({ Module.gameStarted(); });
    w.session->Draw();
    w.drawnSize = w.window.window.drawableSize();
    w.lastMs = emscripten_get_now();
    // The browser's animation frames drive the game from here; main returns and the page lives on.
    emscripten_set_main_loop(Tick, 0, 0);
    return 0;
}
