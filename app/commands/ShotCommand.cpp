#include "app/commands/ShotCommand.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "app/TerminalText.h"
#include "app/bots/Bot.h"
#include "app/commands/CliArgs.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "platform/Presentation.h"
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
constexpr double kMaxPlaySeconds = 900.0;

constexpr double kPopupSeconds = 0.5;
constexpr double kReadySeconds = 0.5;
constexpr double kRouletteSeconds = 1.2;
constexpr double kLuckyBoxSeconds = 2.2;
constexpr double kHouseAdSeconds = 1.0;
constexpr double kPayoutSeconds = 2.0;
constexpr int kMaxFailFrames = 600;
constexpr int kMaxRewardFrames = 1200;

void StepFor(HeadlessStage& game, double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / HeadlessGame::kFrameDt));
    for (int i = 0; i < frames; ++i) game.Step();
}

// The screens that open over the lobby.
enum class LobbyScreen { Settings, Exit, Achievements, Leaderboard };

std::optional<LobbyScreen> LobbyScreenOf(const std::string& at) {
    if (at == "settings") return LobbyScreen::Settings;
    if (at == "exit") return LobbyScreen::Exit;
    if (at == "achievements") return LobbyScreen::Achievements;
    if (at == "leaderboard") return LobbyScreen::Leaderboard;
    return std::nullopt;
}

// Presses the lobby control that opens the screen (the back key for the exit dialog), as
// a player would.
bool OpenLobbyScreen(HeadlessStage& game, LobbyScreen screen) {
    eng::World& world = game.world();
    if (screen == LobbyScreen::Exit) {
        world.input().PressBack();
        game.Step();
        return true;
    }
    const char* name = screen == LobbyScreen::Settings       ? "SettingBtn"
                       : screen == LobbyScreen::Achievements ? "AchievementsBtn"
                                                             : "LeaderboardBtn";
    eng::GameObject* go = world.Find(name);
    eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->Click();
}

bool PlayToClear(HeadlessStage& game, std::ostream& err) {
    auto bot = MakeBot(BotKind::Perfect, 1);
    game.PressStart();
    for (int64_t frame = 0; frame < static_cast<int64_t>(kMaxPlaySeconds / HeadlessGame::kFrameDt); ++frame) {
        const GameView& view = game.View();
        if (view.ended) break;
        if (auto tap = bot->OnFrame(view, HeadlessGame::kFrameDt)) game.Press(*tap);
        game.Step();
    }
    if (!game.View().ended || !game.Outcome().success) {
        err << "stairhop: shot: stage " << game.Rules().stage << " was not cleared\n";
        return false;
    }
    return true;
}

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

// From a clear, steps to the moment of the reward show asked for: the roulette swinging
// over the offer, the lucky box opening (the seed must draw it), the house advert the
// offer's advert button brings up, or the payout after the plain reward (coins flying, the
// balance counting up).
bool ReachRewardMoment(HeadlessStage& game, GameUIManager& ui, const ShotOptions& o, std::ostream& err) {
    const bool box = o.at == "luckybox";
    int frame = 0;
    for (; frame < kMaxRewardFrames; ++frame) {
        const bool offered = o.at == "payout" ? Shown(ui.GoRewardBtn) : Shown(ui.GoRewardBtnParent);
        if (box ? ui.IsLucky() : offered) break;
        game.Step();
    }
    if (frame == kMaxRewardFrames) {
        err << "stairhop: shot: " << (box ? "seed " + std::to_string(o.seed) + " drew no lucky box on stage "
                                          : std::string("no reward offer on stage "))
            << game.Rules().stage << "\n";
        return false;
    }
    if (o.at == "payout") {
        eng::Button* plain = ui.GoRewardBtn ? ui.GoRewardBtn->GetComponent<eng::Button>() : nullptr;
        if (!plain || !plain->Click()) {
            err << "stairhop: shot: the plain reward could not be taken\n";
            return false;
        }
    }
    if (o.at == "housead") {
        eng::Button* advert = ui.ImgAdsRewardBtn ? ui.ImgAdsRewardBtn->GetComponent<eng::Button>() : nullptr;
        if (!advert || !advert->Click()) {
            err << "stairhop: shot: the advert reward could not be taken\n";
            return false;
        }
    }
    const double moment = box                   ? kLuckyBoxSeconds
                          : o.at == "housead" ? kHouseAdSeconds
                          : o.at == "payout"  ? kPayoutSeconds
                                              : kRouletteSeconds;
    StepFor(game, o.time >= 0 ? o.time : moment);
    return true;
}
}  // namespace

int RunShot(const ShotOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    // A shot is drawn without a screen: SDL's offscreen driver needs no X server. A driver
    // chosen on purpose (an X display, say) is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RunRequest request;
    request.stage = o.stage;
    request.seed = o.seed;
    // The lobby as a player has it (its trophy and best-scores buttons), on a clock that
    // stands still and a player with a fixed name, so the picture is the same on every run.
    request.stillServices = true;
    if (o.at == "housead") request.ads.network = eng::ads::NetworkKind::House;
    std::string message;
    std::unique_ptr<HeadlessGame> made = backend.make(request, &message);
    if (!message.empty()) err << "stairhop: shot: " << message << "\n";
    auto* game = dynamic_cast<HeadlessStage*>(made.get());
    if (!game) {
        err << "stairhop: shot: this game cannot be drawn\n";
        return 1;
    }
    GameUIManager* ui = game->scene().ui.get();
    const auto lobbyScreen = LobbyScreenOf(o.at);
    if (lobbyScreen) {
        StepFor(*game, kLobbySeconds);
        if (!OpenLobbyScreen(*game, *lobbyScreen)) {
            err << "stairhop: shot: the lobby has no " << o.at << " screen\n";
            return 1;
        }
        StepFor(*game, o.time >= 0 ? o.time : kPopupSeconds);
    } else if (o.at == "fail") {
        // The first tap goes to the side with no floor: the run a new player fears.
        game->PressStart();
        StepFor(*game, kReadySeconds);
        const RoadFloorData* under = game->View().Under();
        game->Press(Tap{.right = under && under->NextRight != eRoadType::Road});
        for (int frame = 0; frame < kMaxFailFrames && !game->View().ended; ++frame) game->Step();
        if (!game->View().ended || game->Outcome().success) {
            err << "stairhop: shot: stage " << game->Rules().stage << " did not fail on a wrong first step\n";
            return 1;
        }
        StepFor(*game, o.time >= 0 ? o.time : kResultSeconds);
    } else if (o.at == "roulette" || o.at == "luckybox" || o.at == "housead" || o.at == "payout") {
        if (!PlayToClear(*game, err)) return 1;
        if (!ReachRewardMoment(*game, *ui, o, err)) return 1;
    } else if (o.at == "lobby") {
        StepFor(*game, o.time >= 0 ? o.time : kLobbySeconds);
    } else {
        const bool fail = o.at == "falling";
        const double until = o.at == "playing" ? (o.time >= 0 ? o.time : kPlayingSeconds)
                             : fail            ? (o.time >= 0 ? o.time : kFailTapSeconds)
                                               : kMaxPlaySeconds;
        auto bot = MakeBot(BotKind::Perfect, o.seed);
        game->PressStart();
        for (int64_t frame = 0; frame < static_cast<int64_t>(kMaxPlaySeconds / HeadlessGame::kFrameDt); ++frame) {
            const GameView& view = game->View();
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
            wrong.right = floor->NextRight != eRoadType::Road;
            wrong.via = Tap::Via::ArrowKey;
            game->Press(wrong);
            StepFor(*game, kAfterFailSeconds);
        }
        if (o.at == "result") {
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
    collector.Collect(game->world(), {}, list);
    gw.renderer.Draw(list, d.x, d.y);
    const std::vector<uint8_t> pixels = eng::desktop::ReadFramebuffer(d.x, d.y);
    if (!eng::desktop::WritePng(o.out, d.x, d.y, pixels, &why)) {
        err << "stairhop: shot: " << cli::ForTerminal(why) << "\n";
        return 1;
    }
    out << cli::ForTerminal(o.out) << "\n";
    return 0;
}

std::optional<glm::ivec2> ParseSize(const std::string& text, std::string* error) {
    const auto x = text.find('x');
    std::string ignored;
    std::string* e = error ? error : &ignored;
    if (x == std::string::npos) {
        *e = "'" + text + "' is not WxH (for example 540x960)";
        return std::nullopt;
    }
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
            return ParseSize(text, &error) ? std::string() : error;
        },
        "WxH", "WxH");
}
