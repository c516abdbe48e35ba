/*
 * Shows a replay in a window and reports whether it came out the same. Each pass of the loop in
 * RunReplayWindow builds a new game, a session and a ReplayPlayer, and the session calls the
 * player around its steps until the run is over. The window is opened on the first pass and kept,
 * and Viewer lives outside the loop, so speed and pause carry over a restart. The report is
 * printed only if the player got to the end of the run.
 */
#include "app/commands/ReplayWindow.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "app/TerminalText.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "app/commands/ReplayCommand.h"
#include "app/replay/ReplayPlayer.h"
#include "platform/World.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/InputMapping.h"

namespace {
// The result screen stays up this many steps after the run's end before the window closes.
constexpr int kStepsAfterTheEnd = 120;

// What the viewer asked for with a key; the rest of the keyboard, the mouse and the pads
// are kept from the run, except quitting and fullscreen.
struct Viewer {
    float speed = 1.f;
    bool paused = false, restart = false;

    // Returns true for an event that must not reach the run, whether or not it meant something to
    // the viewer. Events not listed, window events among them, go on to the session.
    bool Filter(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN: {
                // Repeats from a held key are swallowed, or holding Space would keep switching the
                // pause on and off.
                if (e.key.repeat) return true;
                const eng::desktop::Command c = eng::desktop::MapKey(e.key.keysym.sym, e.key.keysym.mod);
                // Tested before the viewer's own keys, so that these two commands are passed on to
                // the session.
                if (c == eng::desktop::Command::Quit || c == eng::desktop::Command::ToggleFullscreen) return false;
                switch (e.key.keysym.sym) {
                    case SDLK_SPACE:
                    case SDLK_p: paused = !paused; break;
                    case SDLK_PLUS:
                    case SDLK_EQUALS:
                    case SDLK_KP_PLUS:
                    // Doubling and halving stop at the limits, so they do not always undo each
                    // other: with a limit of 4, speed 3 goes to 4, and halving then gives 2.
                    case SDLK_RIGHT: speed = std::min(kReplayMaxSpeed, speed * 2.f); break;
                    case SDLK_MINUS:
                    case SDLK_KP_MINUS:
                    case SDLK_LEFT: speed = std::max(kReplayMinSpeed, speed / 2.f); break;
                    case SDLK_r:
                    case SDLK_HOME: restart = true; break;
                    default: break;
                }
                return true;
            }
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION: return true;
            default: return false;
        }
    }
    std::string Title(const Replay& r, int64_t frame) const {
        char speedText[16];
        // The %g format drops trailing zeros, so the title shows 2x and 0.5x.
        std::snprintf(speedText, sizeof speedText, "%gx", static_cast<double>(speed));
        return "Stairhop replay: stage " + std::to_string(r.stage) + ", frame " + std::to_string(frame) + " of " +
               std::to_string(r.result.frames) + ", " + speedText + (paused ? ", paused" : "") +
               " (Space pause, +/- speed, R restart)";
    }
};
}  // namespace

bool CanShowReplayWindow(std::string* why) {
    if (eng::desktop::DisplayAvailable()) return true;
    if (why) *why = "no display here";
    return false;
}

int RunReplayWindow(const Replay& replay, const ReplayWindowOptions& o, const GameBackend& backend, std::ostream& out,
                    std::ostream& err) {
    GameWindow gw;
    bool opened = false;
    Viewer viewer;
    viewer.speed = std::clamp(o.speed, kReplayMinSpeed, kReplayMaxSpeed);
    for (;;) {
        std::string message;
        std::unique_ptr<HeadlessGame> made = backend.make(ReplayRequest(replay), &message);
        // The window needs the world, which HeadlessStage offers and the HeadlessGame interface is
        // not relied on for. A backend that returns nothing or another kind of game ends in the
        // same error.
        auto* game = dynamic_cast<HeadlessStage*>(made.get());
        if (!game) {
            err << "stairhop: replay: " << (message.empty() ? "the stage could not be built" : cli::ForTerminal(message))
                << "\n";
            return 1;
        }
        if (!opened) {
            eng::desktop::WindowOptions wo;
            wo.title = "Stairhop replay";
            std::string why;
            // Needs the world of a built game, which is why the window is opened inside the loop
            // and not ahead of it.
            gw.Prefetch(game->world());
            if (!gw.Open(wo, &why)) {
                err << "stairhop: replay: " << cli::ForTerminal(why) << "\n";
                return 1;
            }
            opened = true;
        }
        eng::desktop::DesktopSession session(game->world(), gw.window, gw.renderer);
        // The viewer's keys take effect at once, before the time of this frame is stepped off.
        session.SetEventFilter([&](const SDL_Event& e) {
            const bool kept = viewer.Filter(e);
            // Pausing is a speed of 0; viewer.speed itself is untouched, so resuming goes on at
            // the speed chosen before.
            session.SetFixedStep(HeadlessGame::kFrameDt, viewer.paused ? 0.f : viewer.speed);
            return kept;
        });
        session.SetFixedStep(HeadlessGame::kFrameDt, viewer.paused ? 0.f : viewer.speed);
        ReplayPlayer player(*game, replay);
        int afterTheEnd = 0;
        std::string shownTitle;
        // Left set, the request would make the stop check below end the new run at once.
        viewer.restart = false;
        // The player is called before and after a step until it is done. From then on the game
        // keeps stepping and only the steps are counted, which leaves the result screen up for a
        // while.
        session.Run(
            [&](float) {
                if (!player.done()) player.BeforeStep();
            },
            [&] {
                const std::string title = viewer.Title(replay, player.frame());
                // The title is built for each check but handed to SDL only when its text has
                // changed.
                if (title != shownTitle) SDL_SetWindowTitle(gw.window.sdl(), (shownTitle = title).c_str());
                return viewer.restart || afterTheEnd >= kStepsAfterTheEnd;
            },
            [&] {
                if (player.done()) ++afterTheEnd;
                else player.AfterStep();
            });
        // Quitting wins over a restart asked for at the same time.
        if (viewer.restart && !session.quitRequested()) continue;
        // Closing the window early leaves no full comparison, so no report is printed. Closing it
        // while the result screen lingers still gives the report, as the player is done by then.
        if (!player.done()) {
            err << "stairhop: replay: the window closed at frame " << player.frame() << " of " << replay.result.frames
                << ", before the run's end\n";
            return 1;
        }
        const PlaybackReport& report = player.report();
        if (o.json) out << PlaybackJson(report).dump() << "\n";
        else out << PlaybackSummary(report) << "\n";
        return report.reproduced() ? 0 : 1;
    }
}
