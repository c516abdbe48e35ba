// The real window backend under SDL's offscreen video driver: no X server needed.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"

#include "app/bots/Bot.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/SpriteCache.h"
#include "stage/GameMainManager.h"
#include "ui/GameUIManager.h"
#include "tests/support/TempPath.h"

namespace eng::desktop {
namespace {

// Runs a real game stage in a hidden window under SDL's offscreen driver and checks what the
// session, renderer, sprite cache and canvas drawing make of it. The session tests share a
// fixture: synthetic events go into SDL's queue, PumpEvents hands them to the session, Frame or
// IdleTurn moves it on, and results are read from the last draw list, the frame counters and the
// game's view. Other tests write small pictures to temporary art folders and check how they are
// decoded, or draw them in a window of their own and read the pixels back. Captured log lines show
// how often a problem is told.
class PauseProbe : public Behaviour {
public:
    // Kept in the order the callbacks arrive, so a single comparison checks both which ones came
    // and their sequence.
    std::vector<std::string> events;
    void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
};

// Each test gets a fresh stage 1, window and session. Tests pass time themselves through Frame,
// and a control can be clicked by CenterOf only after a frame has drawn it.
class WindowSession : public ::testing::Test {
protected:
    void SetUp() override {
        // A driver chosen by the caller is kept. setDriver_ remembers that the variable was set
        // here, so TearDown removes only what SetUp added. This has to come before the window
        // opens, because SDL picks its video driver from the environment when video starts.
        if (!std::getenv("SDL_VIDEODRIVER")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setDriver_ = true;
        }
        // The last argument 0 leaves an audio driver already named in the environment as it is.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        RunRequest r;
        r.stage = 1;
        std::string message;
        game_ = std::make_unique<HeadlessStage>(r, &message);
        WindowOptions o;
        // Half of the 1080x1920 canvas on each axis, so the canvas fills the window without bars
        // and a canvas point lies at half its coordinates.
        o.size = {540, 960};
        o.hidden = true;
        o.vsync = false;
        std::string why;
        ASSERT_TRUE(window_.Open(o, &why)) << why;
        session_ = std::make_unique<DesktopSession>(game_->world(), window_.window, window_.renderer);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the session was given the world, the window
        // and the renderer, so it goes before them.
        session_.reset();
        window_.window.Close();
        game_.reset();
        if (setDriver_) unsetenv("SDL_VIDEODRIVER");
    }

    // A click as SDL reports it, at the window point where a canvas point is drawn.
    void ClickCanvas(glm::vec2 canvas) {
        // Goes from canvas to drawable pixels through the letterbox viewport, then to window
        // units. With a 540x960 drawable at density 1, canvas (900, 300) gives x = 900 / 1080 *
        // 540 = 450 and y = 960 - 300 / 1920 * 960 = 810. The subtraction is needed because canvas
        // and viewport count y from the bottom, while SDL's mouse counts it from the top.
        const glm::ivec2 w = window_.window.windowSize(), d = window_.window.drawableSize();
        const Viewport v = Letterbox(d.x, d.y);
        // Drawable pixels per window unit. It differs from 1 on a high-density display, where SDL
        // reports the mouse in window units but the viewport is in pixels.
        const float density = static_cast<float>(d.x) / static_cast<float>(w.x);
        const int x = static_cast<int>((static_cast<float>(v.x) + canvas.x / kCanvasWidth * static_cast<float>(v.width)) / density);
        const int y = static_cast<int>(
            (static_cast<float>(d.y) - (static_cast<float>(v.y) + canvas.y / kCanvasHeight * static_cast<float>(v.height))) / density);
        // Press and release are both queued before the single PumpEvents below, so the session
        // meets a whole click in one pump, with no frame between the two halves.
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            // SDL_PushEvent returns 1 only when the event was really queued; a filtered event
            // gives 0 and an error a negative number. A fatal assertion in a helper leaves the
            // helper, not the test that called it.
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        session_->PumpEvents();
    }
    // Sends the press alone, with no key-up after it: the tests expect the game to act on the key
    // going down.
    void Key(SDL_Keycode key, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        session_->PumpEvents();
    }
    void Window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        // The event carries the real window's id, as one sent by SDL itself would.
        e.window.windowID = SDL_GetWindowID(window_.window.sdl());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        session_->PumpEvents();
    }
    // Where a control was drawn last frame.
    glm::vec2 CenterOf(const Ref<GameObject>& go) {
        // Finds the control by its Button among the hit areas of the last draw list, so a frame
        // must have been drawn since the control appeared. If it is not there, the test is marked
        // failed but runs on with the canvas point (0, 0).
        Button* b = go->GetComponent<Button>();
        for (const UiHit& h : session_->lastFrame().hits)
            if (h.button == b) return h.rect.center;
        ADD_FAILURE() << go->name() << " was not drawn";
        return {};
    }

    bool setDriver_ = false;
    // Declared in the order they are built, so plain member destruction would also drop the
    // session before the window and the window before the stage.
    std::unique_ptr<HeadlessStage> game_;
    GameWindow window_;
    std::unique_ptr<DesktopSession> session_;
};

// One fixed step for every frame, so game time depends on the number of frames and not on the
// machine's speed: 60 frames are one second.
constexpr float kDt = 1.f / 60.f;

TEST_F(WindowSession, FocusLossPausesTheGameAndATapResumesIt) {
    auto* probe = game_->world().CreateGameObject("Probe")->AddComponent<PauseProbe>();
    // Drawn before the click because CenterOf reads the hit areas of the last frame.
    session_->Frame(kDt);
    ClickCanvas(CenterOf(game_->scene().ui->GoGameStartBtn));
    session_->Frame(kDt);
    ASSERT_TRUE(game_->scene().main->IsGamePlaying);

    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(session_->paused());
    // Compared for exact equality after ten frames: while paused the clock must not move by even
    // one step.
    const double before = game_->world().time().time;
    for (int i = 0; i < 10; ++i) session_->Frame(kDt);
    EXPECT_EQ(game_->world().time().time, before) << "the stage clock stands still while paused";
    EXPECT_TRUE(session_->lastFrame().pausedOverlay);

    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(session_->paused()) << "coming back shows the overlay until the player is ready";
    // The click that follows lands on the right half of the canvas, which during play is a move.
    // The unchanged floor after the next frame shows that the pause took the click for itself.
    const int floorBefore = game_->View().playerFloor;
    ClickCanvas({900.f, 300.f});
    EXPECT_FALSE(session_->paused());
    session_->Frame(kDt);
    EXPECT_EQ(game_->View().playerFloor, floorBefore) << "the tap that resumes is not a jump";
    EXPECT_GT(game_->world().time().time, before);
    // Blur and pause come together when focus is lost, but focus and resume are apart: focus comes
    // with the window, resume only with the tap. The list is compared before the minimise below,
    // which would add to it.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));

    // Minimising pauses without a focus event, and a key lifts the pause as well as a click does.
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(session_->paused());
    Key(SDLK_SPACE);
    EXPECT_FALSE(session_->paused());
}

TEST_F(WindowSession, AChangeThatIsNotSavedIsToldOnScreen) {
    session_->Frame(kDt);
    // Three cases are told apart in turn: a change in the fixture's own store gives no notice, a
    // read-only store that nobody has changed gives none either, and only a change made to the
    // read-only store brings it up.
    game_->world().prefs().SetInt("s22gold", 3);
    session_->Frame(kDt);
    EXPECT_EQ(session_->lastFrame().notice, nullptr) << "a profile kept in memory on purpose is no fault";

    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("unsaved-notice-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = PreferenceStore::PathInProfileDir(dir.string());
    // The file is given a value first, so the store opened below with Access::Read has an existing
    // profile behind it.
    PreferenceStore::OpenFile(path)->SetInt("s22gold", 5);
    game_->world().setPrefs(PreferenceStore::OpenFile(path, nullptr, PreferenceStore::Access::Read));
    session_->Frame(kDt);
    EXPECT_EQ(session_->lastFrame().notice, nullptr) << "nothing was asked to be saved yet";

    game_->world().prefs().SetInt("s22gold", 6);
    session_->Frame(kDt);
    // A fatal check, since the next line reads through the pointer.
    ASSERT_NE(session_->lastFrame().notice, nullptr);
    EXPECT_NE(session_->lastFrame().notice->find("not being saved"), std::string::npos) << *session_->lastFrame().notice;
    std::filesystem::remove_all(dir);
}

TEST_F(WindowSession, ScriptedSessionFromLobbyThroughAResultBackToTheLobby) {
    GameUIManager* ui = game_->scene().ui.get();
    session_->Frame(kDt);
    ASSERT_TRUE(ui->GoTitleUI->activeInHierarchy());
    ClickCanvas(CenterOf(ui->GoGameStartBtn));
    session_->Frame(kDt);
    ASSERT_TRUE(game_->scene().main->IsGamePlaying);

    // The perfect bot says which way to go; the keys and clicks reach the game as a
    // player's would: arrows for most floors, a click on the right half for some. After a
    // few floors the player steps the wrong way and falls: the result screen.
    auto bot = MakeBot(BotKind::Perfect, 1);
    int frames = 0, clicks = 0, taps = 0;
    // The limit of 3600 frames is one minute of game time; a stage that never ends fails the
    // assertion below instead of hanging the test.
    while (!game_->View().ended && frames < 60 * 60) {
        if (auto tap = bot->OnFrame(game_->View(), kDt)) {
            // Taps 0 to 5 follow the bot, and from the seventh on the direction is turned round,
            // which makes the player fall. The counter goes up on both paths, since the increment
            // is part of the condition.
            const bool right = taps++ < 6 ? tap->right : !tap->right;
            // The first two moves to the right are sent as clicks and the later ones as the right
            // arrow, so one run covers both inputs. x = 900 is well right of the canvas middle at
            // 540. Moves to the left are sent as the A key.
            if (right && clicks < 2) {
                ClickCanvas({900.f, 400.f});
                ++clicks;
            } else {
                Key(right ? SDLK_RIGHT : SDLK_a);
            }
        }
        session_->Frame(kDt);
        ++frames;
    }
    ASSERT_TRUE(game_->View().ended) << "no result after " << frames << " frames";
    EXPECT_FALSE(game_->Outcome().success);
    EXPECT_GE(game_->View().playerFloor, 3) << "the first taps climbed";
    EXPECT_GT(clicks, 0);

    // The retry button need not be there on the frame the stage ends, so up to 60 more frames are
    // given for it. The loop stops early once it is active, and the assertions below catch the
    // case where it never comes.
    for (int i = 0; i < 60 && !ui->GoRetryBtn->activeInHierarchy(); ++i) session_->Frame(kDt);
    ASSERT_TRUE(ui->GoResultUI->activeInHierarchy());
    ASSERT_TRUE(ui->GoRetryBtn->activeInHierarchy());
    ClickCanvas(CenterOf(ui->GoRetryBtn));
    session_->Frame(kDt);
    session_->Frame(kDt);
    EXPECT_TRUE(ui->GoTitleUI->activeInHierarchy()) << "back at the lobby";
    // Strictly more, because frames were also drawn before the loop and after it. The draw call
    // limit below holds for the last frame, which shows the lobby.
    EXPECT_GT(session_->framesDrawn(), frames);
    EXPECT_LE(session_->lastStats().drawCalls, 40);

    Key(SDLK_q, KMOD_LCTRL);
    EXPECT_TRUE(session_->quitRequested());
}

TEST_F(WindowSession, DrawsTheSceneAndTheCanvasWithBarsAroundIt) {
    // Draws without stepping the world, just to fill the session's last draw list.
    session_->Draw();
    // A landscape drawable inside the window's buffer, read before anything is shown.
    const glm::ivec2 d{540, 300};
    DrawList list = session_->lastFrame();
    window_.renderer.Draw(list, d.x, d.y);
    const std::vector<uint8_t> px = ReadFramebuffer(d.x, d.y);
    // Four bytes a pixel, alpha left out. All samples are taken on the middle row, so it does not
    // matter which way up the rows are stored.
    auto at = [&](int x, int y) { return glm::ivec3(px[(y * d.x + x) * 4], px[(y * d.x + x) * 4 + 1], px[(y * d.x + x) * 4 + 2]); };
    const glm::ivec3 bar = at(5, d.y / 2), middle = at(d.x / 2, d.y / 2);
    EXPECT_EQ(bar, at(d.x - 5, d.y / 2)) << "the bars match on both sides";
    EXPECT_NE(bar, middle);
    EXPECT_LT(bar.x + bar.y + bar.z, middle.x + middle.y + middle.z) << "the bars are darker than the scene";
}

// Reads back the frame the renderer draws from the session's last draw list.
std::vector<uint8_t> RedrawLastFrame(GameWindow& w, const DesktopSession& s) {
    // Draws the stored list again without stepping the world, so two calls differ only if the
    // renderer or its textures do.
    const glm::ivec2 d = w.window.drawableSize();
    w.renderer.Draw(s.lastFrame(), d.x, d.y);
    return ReadFramebuffer(d.x, d.y);
}

TEST_F(WindowSession, ALostContextIsMadeAgainAndTheSameFrameIsDrawn) {
    // Sprites and text on the lobby: the atlas and the sprite textures must come back.
    session_->Frame(kDt);
    const std::vector<uint8_t> untouched = RedrawLastFrame(window_, *session_);
    // A glyph texture must exist before the loss, or the comparison below would say nothing about
    // text being brought back.
    ASSERT_GT(window_.renderer.glyphs().texture(), 0u);

    std::vector<std::string> lines;
    Log::Capture(&lines);
    window_.window.SimulateContextLoss();
    EXPECT_TRUE(window_.window.ContextLost());
    // The second draw is there for the line count: a loss reported on every draw would give two
    // lines.
    session_->Draw();
    session_->Draw();
    Log::Capture(nullptr);
    ASSERT_EQ(lines.size(), 1u) << "one line for the loss, none for the sprites made again";
    EXPECT_NE(lines[0].find("context was lost"), std::string::npos) << lines[0];
    EXPECT_FALSE(window_.window.ContextLost());
    EXPECT_FALSE(session_->graphicsFailed());
    EXPECT_FALSE(session_->quitRequested());
    EXPECT_TRUE(untouched == RedrawLastFrame(window_, *session_)) << "the frame after the loss differs from before it";

    // The world plays on in the new context.
    session_->Frame(kDt);
    ClickCanvas(CenterOf(game_->scene().ui->GoGameStartBtn));
    session_->Frame(kDt);
    EXPECT_TRUE(game_->scene().main->IsGamePlaying);
}

TEST_F(WindowSession, AContextThatCannotBeMadeAgainEndsTheSessionCleanly) {
    session_->Frame(kDt);
    // Set before the loss, so the check at the end shows that the failure of the window leaves the
    // world's stored values alone.
    game_->world().prefs().SetInt("s22gold", 42);
    std::vector<std::string> lines;
    Log::Capture(&lines);
    window_.window.SimulateContextLoss(/*failRecreate=*/true);
    // Three frames against two expected log lines: a message repeated on each failed frame would
    // push the count past two.
    for (int i = 0; i < 3; ++i) session_->Frame(kDt);
    Log::Capture(nullptr);
    EXPECT_TRUE(session_->graphicsFailed());
    EXPECT_TRUE(session_->quitRequested());
    ASSERT_EQ(lines.size(), 2u) << "the loss, then why drawing cannot go on; nothing per frame after";
    EXPECT_NE(lines[1].find("could not be made again"), std::string::npos) << lines[1];
    EXPECT_EQ(game_->world().prefs().GetInt("s22gold"), 42) << "the progress outlives the window";
}

// A paused window shows a still picture: drawn again only when it may have changed, and not
// at all while it cannot be seen. The clock stands still throughout.
TEST_F(WindowSession, AStillWindowDrawsOnlyWhenWhatItShowsMayHaveChanged) {
    session_->Frame(kDt);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(session_->paused());
    const double clock = game_->world().time().time;
    int64_t drawn = session_->framesDrawn();
    // The first turn draws the overlay that the pause brought up; the other three find nothing
    // changed and draw nothing.
    for (int i = 0; i < 4; ++i) session_->IdleTurn(1);
    EXPECT_EQ(session_->framesDrawn(), drawn + 1) << "the overlay is drawn once, not every turn";
    EXPECT_TRUE(session_->lastFrame().pausedOverlay);

    struct Case {
        const char* what;
        Uint32 type;
        Uint8 windowEvent;
        // Whether the event makes the picture worth drawing again. The loop then expects one new
        // frame, or none, over two idle turns.
        bool draws;
    };
    const Case cases[] = {
        {"pointer motion", SDL_MOUSEMOTION, 0, false},
        {"a key let go", SDL_KEYUP, 0, false},
        {"exposed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, true},
        {"resized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, true},
    };
    for (const Case& c : cases) {
        drawn = session_->framesDrawn();
        SDL_Event e{};
        e.type = c.type;
        // SDL_Event is a union whose window, motion and key members all keep the window id in the
        // same place, so writing it through e.window serves every row. For the rows that are not
        // window events the value written here is 0, which leaves the zeroed event unchanged.
        e.window.event = c.windowEvent;
        e.window.windowID = SDL_GetWindowID(window_.window.sdl());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        session_->PumpEvents();
        session_->IdleTurn(1);
        // The second turn shows that a redraw is asked for once: a request that was never cleared
        // would count two frames.
        session_->IdleTurn(1);
        EXPECT_EQ(session_->framesDrawn(), drawn + (c.draws ? 1 : 0)) << c.what;
    }

    drawn = session_->framesDrawn();
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(session_->hidden());
    // A size change draws a frame in the table above; here it must not, because being hidden
    // outweighs it.
    Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    for (int i = 0; i < 4; ++i) session_->IdleTurn(1);
    EXPECT_EQ(session_->framesDrawn(), drawn) << "nothing is drawn while minimised";
    Window(SDL_WINDOWEVENT_RESTORED);
    session_->IdleTurn(1);
    EXPECT_FALSE(session_->hidden());
    EXPECT_EQ(session_->framesDrawn(), drawn + 1) << "shown again: the overlay once";
    EXPECT_TRUE(session_->paused()) << "the player lifts the pause, not the window manager";
    EXPECT_EQ(game_->world().time().time, clock);

    Window(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_TRUE(session_->hidden());
    Key(SDLK_SPACE);
    EXPECT_FALSE(session_->hidden()) << "a key reaching the window means it is in front of the player";
    EXPECT_FALSE(session_->paused());
}

// Art the driver holds is not held again here; a lost context is rebuilt from the file's
// bytes. A frame never waits for art fetched for later.
TEST_F(WindowSession, UploadedArtKeepsOnlyItsFileAndFramesNeverWaitForArtMeantForLater) {
    const std::string dir = ::testing::TempDir() + "/stairhop_kept_art_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/Image/UI");
    std::vector<uint8_t> px;
    for (int i = 0; i < 16 * 16; ++i) px.insert(px.end(), {200, 100, 50, 255});
    std::string why;
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(WritePng(dir + "/Image/UI/" + name + ".png", 16, 16, px, &why)) << why;
    // Reads the full-size level back from the driver. The buffer is sized by the picture's own
    // width and height, so this suits textures uploaded whole, not those that start one level
    // down.
    const auto level0 = [](const SpriteTexture& t) {
        std::vector<uint8_t> read(static_cast<size_t>(t.width * t.height * 4));
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        return read;
    };
    {
        SpriteCache cache(dir);
        cache.Prefetch({"Image/UI/A", "Image/UI/B"});
        ASSERT_NE(cache.Get("Image/UI/A").texture, 0u);
        EXPECT_GT(cache.DecodedBytes(), 0u) << "B is decoded and waits for its upload";
        cache.UploadPrefetched();
        EXPECT_TRUE(cache.Uploaded("Image/UI/B"));
        EXPECT_EQ(cache.DecodedBytes(), 0u) << "a copy of uploaded art would double its memory";

        // With the file gone, the texture can only be made again from what the cache kept of it.
        std::filesystem::remove(dir + "/Image/UI/A.png");
        // Plays the part of a lost context for the cache. The upload call after it must not bring
        // A back; only the Get below does.
        cache.ForgetTextures();
        cache.UploadPrefetched();
        EXPECT_FALSE(cache.Uploaded("Image/UI/A")) << "only what a frame draws is made again";
        const SpriteTexture& again = cache.Get("Image/UI/A");
        ASSERT_NE(again.texture, 0u) << "made again without the file";
        EXPECT_EQ(again.width, 16);
        EXPECT_TRUE(level0(again) == px) << "the same pixels as before the loss";
        EXPECT_EQ(cache.DecodedBytes(), 0u);

        // Drawn at half size or less, a picture's full-size level is never sampled: the
        // textures made then start one level down; drawn larger, they are made whole again.
        const auto uploadedWidth = [](const SpriteTexture& t) {
            GLint w = 0;
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            return w;
        };
        // Taken before C is made, so the difference below counts C alone: levels of 8x8, 4x4, 2x2
        // and 1x1 are 64 + 16 + 4 + 1 = 85 pixels, 340 bytes at four bytes each.
        const size_t whole = cache.TextureBytes();
        cache.SetDrawScale(0.5f);
        cache.Prefetch({"Image/UI/C"});
        const SpriteTexture& small = cache.Get("Image/UI/C");
        EXPECT_EQ(uploadedWidth(small), 8);
        EXPECT_EQ(small.width, 16) << "slicing and layout keep the picture's own size";
        EXPECT_EQ(cache.TextureBytes() - whole, (8 * 8 + 4 * 4 + 2 * 2 + 1) * 4u);
        // Above half size the reduced copy of C is too small, so it no longer counts as uploaded
        // and the next Get makes it 16 wide.
        cache.SetDrawScale(0.75f);
        EXPECT_FALSE(cache.Uploaded("Image/UI/C"));
        EXPECT_EQ(uploadedWidth(cache.Get("Image/UI/C")), 16);
        EXPECT_EQ(uploadedWidth(cache.Get("Image/UI/B")), 16) << "made whole before: kept";
    }

    // A worker stuck on a file (a pipe nobody writes yet) holds up its batch, never a frame.
    const std::string slow = dir + "/Image/UI/Slow.png";
    // Opening a named pipe for reading blocks until someone opens it for writing, which keeps the
    // worker stuck for as long as the test wants.
    ASSERT_EQ(mkfifo(slow.c_str(), 0600), 0);
    std::atomic<bool> released{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Set before the pipe is opened, so a reader can only get through once the flag is true.
        // If the flag is still false after Get has returned, the frame did not wait for the
        // worker.
        released = true;
        std::ofstream(slow) << "not a picture";
    });
    std::vector<std::string> lines;
    Log::Capture(&lines);
    {
        SpriteCache cache(dir);
        // Slow and C are in the same batch, yet the Get of C below must give a texture at once,
        // while the batch is still held up by Slow.
        cache.Prefetch({"Image/UI/Slow", "Image/UI/C"}, SpriteCache::Need::Later);
        EXPECT_TRUE(cache.Requested("Image/UI/C"));
        EXPECT_NE(cache.Get("Image/UI/C").texture, 0u);
        EXPECT_FALSE(released) << "the frame waited for the worker";
        cache.UploadPrefetched();
        EXPECT_FALSE(cache.Knows("Image/UI/Slow"));
        writer.join();
        // The batch lands at some moment after the writer is done, so uploads are tried every 5
        // ms. The limit of 20 seconds turns a batch that never lands into a failure instead of a
        // hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cache.Knows("Image/UI/Slow") && std::chrono::steady_clock::now() < deadline) {
            cache.UploadPrefetched();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The pipe's content is not a picture, so Uploaded here means that the entry is settled,
        // not that there is art to show.
        EXPECT_TRUE(cache.Uploaded("Image/UI/Slow")) << "the batch lands once its worker is done";
    }
    Log::Capture(nullptr);
    EXPECT_EQ(lines.size(), 1u) << "the broken file is told once";
    std::filesystem::remove_all(dir);
}

TEST(Sprites, LoadFromTheArtFolderAndFallBackToABoxForMissingOrBrokenFiles) {
    const std::string dir = TempPath("stairhop_art");
    std::filesystem::create_directories(dir + "/Image/UI");
    // Four different pixels, one of them half transparent. Reading back (0, 255, 0, 128) unchanged
    // shows that colours are not multiplied by their alpha on the way.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
    std::string why;
    ASSERT_TRUE(WritePng(dir + "/Image/UI/Tiny.png", 2, 2, rgba, &why)) << why;
    {
        // The inner scope closes the stream, so the text is on disk before anything reads the
        // file.
        std::ofstream broken(dir + "/Image/UI/Broken.png");
        broken << "not a picture";
    }
    Picture pic;
    ASSERT_TRUE(LoadPicture(dir + "/Image/UI/Tiny.png", &pic, &why)) << why;
    EXPECT_EQ(pic.width, 2);
    EXPECT_EQ(pic.height, 2);
    EXPECT_EQ(pic.rgba, rgba);
    EXPECT_FALSE(LoadPicture(dir + "/Image/UI/Broken.png", &pic, &why));
    EXPECT_FALSE(why.empty());

    // Failures need no GL: they are boxes, and each is told once, whether the sprite was
    // decoded when asked for or beforehand on a worker thread.
    for (const bool prefetch : {false, true}) {
        SpriteCache cache(dir);
        // Prefetched before the capture starts, yet three lines are still expected: failures met
        // beforehand are told when the sprite is asked for. The third name leads out of the art
        // folder and must end as a box like the others.
        if (prefetch) cache.Prefetch({"Image/UI/Missing", "Image/UI/Broken", "../../etc/passwd"});
        std::vector<std::string> lines;
        Log::Capture(&lines);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cache.Get("Image/UI/Missing").texture, 0u);
            EXPECT_EQ(cache.Get("Image/UI/Broken").texture, 0u);
            EXPECT_EQ(cache.Get("../../etc/passwd").texture, 0u);
            // Forgetting the textures between rounds shows that a failure is remembered through a
            // context loss: nine calls to Get give three lines, one a name.
            cache.ForgetTextures();
        }
        Log::Capture(nullptr);
        EXPECT_EQ(lines.size(), 3u) << (prefetch ? "prefetched" : "on demand");
    }

    // The levels below the picture: each halves the size (never below 1) down to 1x1,
    // and a flat colour stays that colour.
    const PreparedSprite tiny = PrepareSprite(dir, "Image/UI/Tiny");
    ASSERT_EQ(tiny.levels.size(), 2u) << tiny.problem;
    EXPECT_EQ(tiny.levels[1].width, 1);
    // Both sides are odd, so halving rounds down: 5x3 becomes 2x1.
    Picture flat{5, 3, {}};
    for (int i = 0; i < 15; ++i) flat.rgba.insert(flat.rgba.end(), {200, 100, 50, 255});
    const Picture half = HalveForMip(flat);
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.rgba, (std::vector<uint8_t>{200, 100, 50, 255, 200, 100, 50, 255}));
}

// Art declaring a huge size is refused from its header, before gigabytes are decoded.
TEST(Sprites, PicturesBeyondTheSizeBoundAreRefusedUnread) {
    const std::string dir = TempPath("stairhop_huge_art");
    std::filesystem::create_directories(dir + "/Image/UI");
    std::string why;
    const struct {
        const char* name;
        uint32_t w, h;
        bool refused;
    } cases[] = {{"Huge", 16384, 16384, true}, {"Tall", 2, kMaxPictureSide + 1, true}, {"Bound", 2, kMaxPictureSide, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/Image/UI/" + c.name + ".png";
        ASSERT_TRUE(WritePng(file, 2, 2, std::vector<uint8_t>(16, 255), &why)) << why;
        // The header's width and height (big-endian, after the signature and the chunk's
        // length and type); the pixel data stays that of 2x2.
        std::fstream png(file, std::ios::in | std::ios::out | std::ios::binary);
        // 8 bytes of signature, 4 of chunk length and 4 of chunk type come before the width, hence
        // offset 16; the height follows it directly. A width of 16384 is written as the bytes 00
        // 00 40 00.
        png.seekp(16);
        for (uint32_t v : {c.w, c.h})
            for (int shift = 24; shift >= 0; shift -= 8) png.put(static_cast<char>((v >> shift) & 0xFF));
        // Closed here so that the new header is on disk before the two loaders below open the
        // file.
        png.close();
        Picture pic;
        const PreparedSprite sprite = PrepareSprite(dir, std::string("Image/UI/") + c.name);
        if (c.refused) {
            EXPECT_FALSE(LoadPicture(file, &pic, &why));
            // The message must name the size the header declares, such as 16384x16384, not the 2x2
            // of the data.
            EXPECT_NE(why.find(std::to_string(c.w) + "x" + std::to_string(c.h)), std::string::npos) << why;
            EXPECT_TRUE(sprite.levels.empty());
            EXPECT_NE(sprite.problem.find("beyond the 4096 a side allowed; drawn as a plain box"), std::string::npos)
                << sprite.problem;
        } else {
            // Within the bound the picture is decoded, and found short of its declared data.
            EXPECT_EQ(sprite.problem.find("beyond"), std::string::npos) << sprite.problem;
        }
    }
}

}  // namespace
}  // namespace eng::desktop

namespace eng::desktop {
namespace {

// Pictures from the art folder drawn as the canvas asks: a filled image covers only its
// filled share, a missing sprite is still a visible box.
// One frame of the world in a hidden window of the given size, read back; empty (with *why)
// when no window opens.
std::vector<uint8_t> DrawOnce(World& world, int width, int height, std::string* why) {
    // The window lives only for this call, so the pixels are returned as a copy. The world is
    // drawn as it stands; callers step it first.
    GameWindow w;
    WindowOptions o;
    o.size = {width, height};
    o.hidden = true;
    if (!w.Open(o, why)) return {};
    SceneCollector c;
    DrawList list;
    c.Collect(world, {}, list);
    w.renderer.Draw(list, width, height);
    return ReadFramebuffer(width, height);
}

TEST(CanvasDrawing, FilledImagesShowTheirShareAndMissingSpritesShowABox) {
    // As in the fixture, a driver already chosen is kept and only a variable set here is removed
    // at the end.
    const bool setDriver = !std::getenv("SDL_VIDEODRIVER");
    if (setDriver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string dir = TempPath("stairhop_canvas_art");
    std::filesystem::create_directories(dir + "/Image/UI");
    std::vector<uint8_t> red(8 * 8 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    std::string why;
    ASSERT_TRUE(WritePng(dir + "/Image/UI/Red.png", 8, 8, red, &why)) << why;
    // Set before the window draws and kept until the pixels have been read, so that sprite names
    // lead to the temporary folder.
    setenv("STAIRHOP_ART_DIR", dir.c_str(), 1);

    World world;
    GameObject* camGo = world.CreateGameObject("UICamera");
    camGo->transform()->setPosition({0.f, 0.f, -10.f});
    // Half the view height, so the view is 1920 units high and one world unit is one canvas pixel.
    // With the camera at the origin, world (0, 0) falls on canvas (540, 960), and an image placed
    // at y = 400 is centred on canvas y = 1360.
    camGo->AddComponent<Camera>()->orthographicSize = 960.f;
    const Sprite* redSprite = world.resources().AddSprite("Red", "Image/UI/Red");
    const Sprite* missing = world.resources().AddSprite("Nowhere", "Image/UI/Nowhere");
    auto place = [&](glm::vec2 pos, const Sprite* sprite, Image::Type type, float fill) {
        GameObject* go = world.CreateGameObject("Img");
        go->AddComponent<RectTransform>()->sizeDelta = {400.f, 200.f};
        go->transform()->setPosition({pos.x, pos.y, 0.f});
        auto* img = go->AddComponent<Image>();
        img->sprite = sprite;
        img->type = type;
        img->fillAmount = fill;
    };
    place({0.f, 400.f}, redSprite, Image::Type::Filled, 0.5f);  // canvas x 340..740, filled to 540
    place({0.f, -400.f}, missing, Image::Type::Simple, 1.f);
    world.Step(1.f / 60.f);

    {
        const std::vector<uint8_t> px = DrawOnce(world, 540, 960, &why);
        ASSERT_FALSE(px.empty()) << why;
        // Canvas to pixel: half size; the canvas's y runs up, the picture's rows down.
        auto at = [&](float cx, float cy) {
            const int x = static_cast<int>(cx * 0.5f), y = static_cast<int>((1920.f - cy) * 0.5f);
            const size_t i = (static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 4;
            return glm::ivec3(px[i], px[i + 1], px[i + 2]);
        };
        // One background sample at the height of each image, so a background that changes with
        // height would not upset the comparisons.
        const glm::ivec3 background = at(100.f, 1360.f), backgroundLow = at(100.f, 560.f);
        EXPECT_EQ(at(440.f, 1360.f), glm::ivec3(255, 0, 0)) << "the filled half";
        EXPECT_EQ(at(640.f, 1360.f), background) << "the unfilled half";
        EXPECT_NE(at(540.f, 560.f), backgroundLow) << "a missing sprite is a box, not a hole";
    }
    unsetenv("STAIRHOP_ART_DIR");
    if (setDriver) unsetenv("SDL_VIDEODRIVER");
}

// A sliced picture keeps the border its .slice file declares, in canvas pixels, whatever
// the rectangle's size.
TEST(CanvasDrawing, SlicedImagesKeepTheirDeclaredBorder) {
    const bool setDriver = !std::getenv("SDL_VIDEODRIVER");
    if (setDriver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string dir = TempPath("stairhop_canvas_slice");
    std::filesystem::create_directories(dir + "/Image/UI");
    // 100 px square: a red rim 20 px wide around a green middle.
    constexpr int kSide = 100, kRim = 20;
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Pixels 0 to 19 and 80 to 99 on either axis are rim, which leaves a green square of
            // 60x60.
            const bool rim = x < kRim || y < kRim || x >= kSide - kRim || y >= kSide - kRim;
            uint8_t* p = &px[static_cast<size_t>(y * kSide + x) * 4];
            p[0] = rim ? 255 : 0, p[1] = rim ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    std::string why;
    ASSERT_TRUE(WritePng(dir + "/Image/UI/Rim.png", kSide, kSide, px, &why)) << why;
    // The border goes in a text file next to the picture, with the same name. The stream is a
    // temporary, so the file is closed at the end of this statement.
    std::ofstream(dir + "/Image/UI/Rim.slice") << kRim << "\n";
    setenv("STAIRHOP_ART_DIR", dir.c_str(), 1);

    World world;
    GameObject* camGo = world.CreateGameObject("UICamera");
    camGo->transform()->setPosition({0.f, 0.f, -10.f});
    camGo->AddComponent<Camera>()->orthographicSize = 960.f;
    GameObject* go = world.CreateGameObject("Panel");
    go->AddComponent<RectTransform>()->sizeDelta = {800.f, 400.f};  // canvas x 140..940, y 760..1160
    auto* img = go->AddComponent<Image>();
    img->sprite = world.resources().AddSprite("Rim", "Image/UI/Rim");
    img->type = Image::Type::Sliced;
    world.Step(1.f / 60.f);
    {
        const std::vector<uint8_t> shot = DrawOnce(world, 1080, 1920, &why);
        ASSERT_FALSE(shot.empty()) << why;
        // Drawn at 1080x1920, one canvas pixel is one picture pixel and only the rows are turned
        // round: canvas y = 960 is row 959.
        auto at = [&](int cx, int cy) {
            const size_t i = (static_cast<size_t>(1920 - 1 - cy) * 1080 + static_cast<size_t>(cx)) * 4;
            return glm::ivec3(shot[i], shot[i + 1], shot[i + 2]);
        };
        const glm::ivec3 red(255, 0, 0), green(0, 255, 0);
        struct Probe {
            int x, y;
            glm::ivec3 want;
        };
        // The rim stays 20 canvas pixels wide on every side, though the rectangle is 8 and 4
        // times the picture's size (a quarter of its height would make it 100).
        const Probe probes[] = {{150, 960, red},   {170, 960, green}, {930, 960, red},  {910, 960, green},
                                {540, 770, red},   {540, 790, green}, {540, 1150, red}, {540, 1130, green},
                                {150, 770, red},   {540, 960, green}};
        for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << "at canvas " << p.x << "," << p.y;
    }
    unsetenv("STAIRHOP_ART_DIR");
    if (setDriver) unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace eng::desktop

namespace eng::desktop {
namespace {

// Sprite mip levels are made on the CPU; they must match what the driver's own mipmap
// generation makes, or every golden frame with a shrunk sprite would change. Checked on
// the shipped art and on pictures of odd sizes, where the filter's weights are uneven.
TEST(CanvasDrawing, SpriteMipLevelsMatchTheDriversOwn) {
    const bool setDriver = !std::getenv("SDL_VIDEODRIVER");
    if (setDriver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GameWindow w;
    WindowOptions o;
    o.size = {64, 64};
    o.hidden = true;
    std::string why;
    ASSERT_TRUE(w.Open(o, &why)) << why;
    if (w.window.gles()) GTEST_SKIP() << "GLES cannot read a texture back";
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The goldens are drawn by the software rasteriser; another driver may round its own way.
    const int tolerance = renderer.find("llvmpipe") != std::string::npos ? 0 : 2;

    std::vector<Picture> pictures;
    // Between them these cover both sides odd, a single row that can only shrink in width, and an
    // even width with an odd height. 7x5, for one, goes to 3x2 and then 1x1.
    for (glm::ivec2 size : {glm::ivec2(7, 5), glm::ivec2(95, 47), glm::ivec2(125, 1), glm::ivec2(64, 33)}) {
        Picture p{size.x, size.y, {}};
        // A fixed seed gives the same noise on every run, so a failure can be repeated. The top
        // byte of each number is used because the low bits of such a generator repeat in short
        // cycles.
        uint32_t x = 12345;
        for (int i = 0; i < size.x * size.y * 4; ++i) p.rgba.push_back(static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24));
        pictures.push_back(std::move(p));
    }
    const std::string art = ArtDirectory();
    int artFiles = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty walk instead of an
    // exception, and the count below then fails with the folder's name. Files that do not load are
    // passed over and not counted.
    for (const auto& f : std::filesystem::recursive_directory_iterator(art, ec))
        if (f.path().extension() == ".png") {
            Picture p;
            if (LoadPicture(f.path().string(), &p, &why)) pictures.push_back(std::move(p)), ++artFiles;
        }
    EXPECT_GT(artFiles, 10) << "the build's art in " << art;

    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows are packed without padding in both directions, as the picture buffers hold them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const Picture& p : pictures) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // Each level is halved from our own level before it, not from the driver's, so the whole
        // chain is checked as it would be uploaded. It ends at 1x1, which is also the last level
        // the driver makes.
        Picture mine = p;
        for (int level = 1; mine.width > 1 || mine.height > 1; ++level) {
            mine = HalveForMip(mine);
            std::vector<uint8_t> theirs(mine.rgba.size());
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
            int worst = 0;
            // Both bytes widen to int before the subtraction, so the difference can be negative
            // and abs gives its true size.
            for (size_t i = 0; i < theirs.size(); ++i) worst = std::max(worst, std::abs(theirs[i] - mine.rgba[i]));
            ASSERT_LE(worst, tolerance) << p.width << "x" << p.height << " level " << level;
        }
    }
    // Deleted while the window, and with it the context that owns the texture, is still open.
    glDeleteTextures(1, &tex);
    if (setDriver) unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace eng::desktop
