/*
 * Plays a stage at fixed steps to the moment asked for, then draws that one state and saves it as
 * a PNG. RunShot does all its stepping before it opens the hidden window, so drawing cannot affect
 * how far the run gets. One bot loop serves the playing, fail and result shots, which differ in
 * when it stops and in what follows it. ParseSize and SizeValue check an image size given as text.
 */
#include "app/commands/ShotCommand.h"

#include <cmath>
#include <cstdlib>
#include <ostream>

#include "app/bots/Bot.h"
#include "app/commands/CliArgs.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/SceneCollector.h"
#include "platform/desktop/Screenshot.h"
#include "stage/RoadFloorData.h"
#include "ui/GameUIManager.h"

namespace {
constexpr double kLobbySeconds = 1.0;
constexpr double kPlayingSeconds = 6.0;
constexpr double kResultSeconds = 1.5;
constexpr double kFailTapSeconds = 3.0;
constexpr double kAfterFailSeconds = 0.22;
// Doubles as the stop time of a result shot and as the cap on the bot loop's frame count.
constexpr double kMaxPlaySeconds = 900.0;

void StepFor(HeadlessStage& game, double seconds) {
    // Rounds to the nearest frame, so a quotient that floating point leaves just under a whole
    // number does not lose a step.
    const int frames = static_cast<int>(std::lround(seconds / HeadlessGame::kFrameDt));
    for (int i = 0; i < frames; ++i) game.Step();
}
}  // namespace

int RunShot(const ShotOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    // A shot is drawn without a screen: SDL's offscreen driver needs no X server. A driver
    // chosen on purpose (an X display, say) is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RunRequest request;
    request.stage = o.stage;
    request.seed = o.seed;
    std::string message;
    std::unique_ptr<HeadlessGame> made = backend.make(request, &message);
    if (!message.empty()) err << "stairhop: shot: " << message << "\n";
    // Only borrows from made, which must live until the drawing is done. An empty made and a game
    // of another type both give null here.
    auto* game = dynamic_cast<HeadlessStage*>(made.get());
    if (!game) {
        err << "stairhop: shot: this game cannot be drawn\n";
        return 1;
    }
    if (o.at == "lobby") {
        StepFor(*game, o.time >= 0 ? o.time : kLobbySeconds);
    } else {
        const bool fail = o.at == "fail";
        // Time 0 is a real request; only a negative one picks the default. A result shot uses
        // o.time further down, counted from the end of the run.
        const double until = o.at == "playing" ? (o.time >= 0 ? o.time : kPlayingSeconds)
                             : fail            ? (o.time >= 0 ? o.time : kFailTapSeconds)
                                               : kMaxPlaySeconds;
        auto bot = MakeBot(BotKind::Perfect, o.seed);
        game->PressStart();
        // Counting frames bounds the loop even if the stage clock stands still.
        for (int64_t frame = 0; frame < static_cast<int64_t>(kMaxPlaySeconds / HeadlessGame::kFrameDt); ++frame) {
            const GameView& view = game->View();
            // Tested before the tap and the step, so the state stays as it was when the moment was
            // reached.
            if (view.ended || view.playingTime >= until) break;
            if (auto tap = bot->OnFrame(view, HeadlessGame::kFrameDt)) game->Press(*tap);
            game->Step();
        }
        if (fail) {
            // The wrong side, as soon as the player takes a tap.
            for (int frame = 0; frame < 600 && !game->View().ended && game->View().playerLocked; ++frame) game->Step();
            const GameView& view = game->View();
            const RoadFloorData* floor = view.ended ? nullptr : view.Floor(view.playerFloor);
            if (!floor) {
                err << "stairhop: shot: stage " << game->Rules().stage << " ended before the wrong tap\n";
                return 1;
            }
            Tap wrong;
            // With Road on the right the tap goes left; with anything else there it goes right.
            wrong.right = floor->NextRight != eRoadType::Road;
            wrong.via = Tap::Via::ArrowKey;
            game->Press(wrong);
            StepFor(*game, kAfterFailSeconds);
        }
        if (o.at == "result") {
            // The loop above can also stop at its frame cap with the run still going.
            if (!game->View().ended) {
                err << "stairhop: shot: stage " << game->Rules().stage << " reached no result\n";
                return 1;
            }
            game->CollectReward();
            StepFor(*game, o.time >= 0 ? o.time : kResultSeconds);
        }
    }

    GameWindow gw;
    eng::desktop::WindowOptions wo;
    wo.title = game->world().application().productName;
    wo.size = {o.width, o.height};
    wo.hidden = true;
    wo.vsync = false;
    std::string why;
    gw.Prefetch(game->world());
    if (!gw.Open(wo, &why)) {
        err << "stairhop: shot: " << why << " (SDL_VIDEODRIVER=offscreen draws without a screen)\n";
        return 1;
    }
    game->world().input().SetScreenSize(eng::desktop::kCanvasWidth, eng::desktop::kCanvasHeight);
    // The drawable can differ from the asked-for size on HiDPI screens: save what was drawn.
    const glm::ivec2 d = gw.window.drawableSize();
    eng::desktop::SceneCollector collector;
    eng::desktop::DrawList list;
    // No step has run since the play ended, so the list holds that very moment.
    collector.Collect(game->world(), {}, list);
    gw.renderer.Draw(list, d.x, d.y);
    const std::vector<uint8_t> pixels = eng::desktop::ReadFramebuffer(d.x, d.y);
    if (!eng::desktop::WritePng(o.out, d.x, d.y, pixels, &why)) {
        err << "stairhop: shot: " << why << "\n";
        return 1;
    }
    out << o.out << "\n";
    return 0;
}

std::optional<glm::ivec2> ParseSize(const std::string& text, std::string* error) {
    const auto x = text.find('x');
    std::string ignored;
    // Gives the parsing below a string to write to when the caller passes no error.
    std::string* e = error ? error : &ignored;
    if (x == std::string::npos) {
        *e = "'" + text + "' is not WxH (for example 540x960)";
        return std::nullopt;
    }
    // For "540x960" the x is at 3, so the sides are "540" and "960".
    const auto w = ParseIntInRange(text.substr(0, x), 16, 8192, e);
    const auto h = w ? ParseIntInRange(text.substr(x + 1), 16, 8192, e) : std::nullopt;
    if (!w || !h) {
        *e = "'" + text + "' is not WxH with sides of 16 to 8192 pixels";
        return std::nullopt;
    }
    return glm::ivec2(*w, *h);
}

CLI::Validator SizeValue() {
    return CLI::Validator(
        [](std::string& text) {
            std::string error;
            // CLI11 takes an empty string as valid and any other as the error to show.
            return ParseSize(text, &error) ? std::string() : error;
        },
        "WxH", "WxH");
}
