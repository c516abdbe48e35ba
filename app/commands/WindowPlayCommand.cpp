#include "app/commands/WindowPlayCommand.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/commands/DemoCommand.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"
#include "platform/desktop/DesktopSession.h"
#include "ui/GameUIManager.h"

namespace {

// endedFrames, when a bot played: for each recorded frame, whether its run had ended (the
// result screen), so that play and the result screen are timed apart as well.
nlohmann::ordered_json StatsJson(const eng::desktop::DesktopSession& s, const eng::desktop::StartupMarks& marks,
                                 const std::vector<uint8_t>* endedFrames) {
    std::vector<double> step, draw, playDraw, resultDraw;
    for (size_t i = 0; i < s.times().size(); ++i) {
        const auto& t = s.times()[i];
        step.push_back(t.stepMs);
        draw.push_back(t.drawMs);
        if (endedFrames && i < endedFrames->size()) ((*endedFrames)[i] ? resultDraw : playDraw).push_back(t.drawMs);
    }
    auto round3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    auto percentiles = [&](const std::vector<double>& v) {
        return nlohmann::ordered_json{{"p50", round3(eng::desktop::Percentile(v, 50))}, {"p99", round3(eng::desktop::Percentile(v, 99))}};
    };
    nlohmann::ordered_json j;
    j["frames_drawn"] = s.framesDrawn();
    j["step_ms"] = percentiles(step);
    j["draw_ms"] = percentiles(draw);
    if (endedFrames) {
        j["play_draw_ms"] = percentiles(playDraw);
        j["result_draw_ms"] = percentiles(resultDraw);
        j["result_frames"] = resultDraw.size();
    }
    // Wall ms since the program started at each step of the start-up, the first frame shown last.
    nlohmann::ordered_json startup = nlohmann::ordered_json::object();
    for (const auto& [name, ms] : marks.marks()) startup[name] = round3(ms);
    if (s.framesDrawn() > 0) startup["first_frame"] = round3(s.firstFrameMs());
    j["startup_ms"] = startup;
    return j;
}

// A bot at the controls of a stage in the window: presses start, taps as it decides
// each frame, takes the plain reward on the result screen and, looping, goes back to the
// lobby for the next stage.
class WindowBot {
public:
    WindowBot(HeadlessStage& game, const PlayOptions& o, bool loop) : game_(game), options_(o), loop_(loop) { Start(); }

    void BeforeStep(float dt) {
        const GameView& view = game_.View();
        if (!view.ended) {
            if (auto tap = bot_->OnFrame(view, dt)) {
                game_.Press(*tap);
                ++result_.taps;
            }
            ++result_.frames;
            return;
        }
        if (!ended_) Finish(view);
        resultSeconds_ += dt;
        // The bot takes the result screen's reward as the headless player does, one frame
        // at a time; a screen that never completes is left after a while.
        if (game_.RewardStep(reward_) || resultSeconds_ > kMaxResultSeconds) {
            result_.reward = game_.Reward();
            result_.goldAfter = game_.Gold();
            done_ = !loop_;
            ++runs_;
            if (loop_) {
                game_.ContinueToLobby();
                Start();
            }
        }
    }
    bool done() const { return done_; }
    // The run has ended and the bot is on its result screen.
    bool onResult() const { return ended_ && !done_; }
    const PlayResult& result() const { return result_; }

private:
    void Start() {
        const StageRules& rules = game_.Rules();
        result_ = {};
        result_.stage = rules.stage;
        result_.mode = rules.mode;
        result_.theme = rules.theme;
        result_.seed = options_.seed;
        result_.goldBefore = game_.Gold();
        bot_ = MakeBot(options_.bot, options_.seed + static_cast<uint64_t>(runs_));
        ended_ = false;
        reward_ = {};
        resultSeconds_ = 0.f;
        game_.PressStart();
    }
    void Finish(const GameView& view) {
        ended_ = true;
        result_.floor = view.playerFloor;
        result_.time = std::round(static_cast<double>(view.playingTime) * 1000.0) / 1000.0;
        const RunEnd end = game_.Outcome();
        result_.success = end.success;
        result_.sheepCaught = end.sheepCaught;
        result_.rank = end.rank;
        result_.coins = end.coins;
    }

    HeadlessStage& game_;
    PlayOptions options_;
    bool loop_;
    std::unique_ptr<Bot> bot_;
    PlayResult result_;
    // Long enough for an advert's countdown and the coin flight.
    static constexpr float kMaxResultSeconds = 30.f;
    HeadlessStage::RewardProgress reward_;
    bool ended_ = false, done_ = false;
    float resultSeconds_ = 0.f;
    int runs_ = 0;
};

std::string PlayersProfileDir() {
    return std::filesystem::path(eng::PreferenceStore::DefaultPath()).parent_path().string();
}

}  // namespace

int RunWindowPlay(const WindowPlayOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    const auto headless = [&](const std::string& why) {
        if (!o.bot) {
            err << "stairhop: " << why << "\n";
            return RunDemo(DemoOptions{}, backend, out, err);
        }
        err << "stairhop: play: " << why << "; the bot plays headless instead\n";
        return RunPlay(o.play, backend, out, err);
    };
    if (!eng::desktop::DisplayAvailable()) {
        if (!o.bot) return RunDemo(DemoOptions{}, backend, out, err);
        return headless("no display here");
    }

    RunRequest request;
    request.stage = o.play.stage;
    request.seed = o.play.seed;
    request.ads = o.play.ads;
    // The window is a player's game: analytics, game services and the desktop's notifications.
    request.services = true;
    request.recordAnalytics = !o.play.noAnalytics;
    request.desktopNotifications = true;
    // A person plays on their own profile; a bot on a fresh one unless told otherwise.
    request.profileDir = !o.play.profileDir.empty() ? o.play.profileDir : o.bot ? std::string() : PlayersProfileDir();
    if (!o.bot && !request.profileDir.empty()) {
        // The store explains and falls back to memory when the folder cannot be made.
        std::error_code ec;
        std::filesystem::create_directories(request.profileDir, ec);
    }
    eng::desktop::StartupMarks marks;
    marks.Mark("main");
    std::string message;
    std::unique_ptr<HeadlessGame> made = backend.make(request, &message);
    if (!message.empty()) err << "stairhop: play: " << message << "\n";
    auto* game = dynamic_cast<HeadlessStage*>(made.get());
    if (!game) return headless("this game cannot be shown in a window");
    marks.Mark("scene");

    GameWindow gw;
    eng::desktop::WindowOptions wo;
    wo.title = game->world().application().productName;
    wo.prefs = &game->world().prefs();
    wo.size = o.size;
    std::string why;
    gw.Prefetch(game->world());
    if (!gw.Open(wo, &why, &marks)) {
        made.reset();
        return headless(why);
    }
    eng::desktop::DesktopSession session(game->world(), gw.window, gw.renderer);
    marks.Mark("session");
    session.RecordTimes(o.stats);
    std::unique_ptr<WindowBot> bot;
    if (o.bot) bot = std::make_unique<WindowBot>(*game, o.play, o.loop);
    // One entry per stepped frame, as the session records its times; as many as it keeps.
    std::vector<uint8_t> endedFrames;
    if (o.stats && bot) endedFrames.reserve(1 << 16);
    session.Run(
        [&](float dt) {
            if (!bot) return;
            bot->BeforeStep(dt);
            if (endedFrames.size() < endedFrames.capacity()) endedFrames.push_back(bot->onResult() ? 1 : 0);
        },
        [&] { return (bot && bot->done()) || (o.frames > 0 && session.framesDrawn() >= o.frames); });

    int code = session.graphicsFailed() ? 1 : 0;
    if (bot) {
        if (bot->done()) out << PlayResultJson(bot->result(), o.play.bot).dump() << "\n";
        else code = 1, err << "stairhop: play: the window closed before the stage's result\n";
    }
    if (o.stats) out << StatsJson(session, marks, bot ? &endedFrames : nullptr).dump() << "\n";
    return code;
}

int RunDefault(const GameBackend& backend, std::ostream& out, std::ostream& err) {
    return RunWindowPlay(WindowPlayOptions{}, backend, out, err);
}
