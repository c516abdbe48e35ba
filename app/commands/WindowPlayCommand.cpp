#include "app/commands/WindowPlayCommand.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/TerminalText.h"
#include "app/commands/DemoCommand.h"
#include "app/commands/GameWindow.h"
#include "app/commands/HeadlessStage.h"
#include "app/replay/GhostRun.h"
#include "app/replay/ReplayRecorder.h"
#include "app/replay/ReplayShelf.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"
#include "platform/desktop/DesktopSession.h"
#include "data/GameDataManager.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"
#include "ui/GameUIManager.h"

namespace {

constexpr double kStartSeconds = 2.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// What the process holds, from the kernel's and the allocator's own counts (kB).
struct MemoryFigures {
    double peakKb = 0, residentKb = 0, anonymousKb = 0, fileKb = 0, heapKb = 0;
};
MemoryFigures ReadMemoryFigures() {
    MemoryFigures m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        double* into = key == "VmHWM" ? &m.peakKb : key == "VmRSS" ? &m.residentKb : key == "RssAnon" ? &m.anonymousKb
                     : key == "RssFile" ? &m.fileKb : nullptr;
        if (into) *into = std::strtod(line.c_str() + colon + 1, nullptr);
    }
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    m.heapKb = static_cast<double>(heap.uordblks) / 1024.0;
#endif
    return m;
}

// endedFrames, when a bot played: for each recorded frame, whether its run had ended (the
// result screen), so that play and the result screen are timed apart as well.
nlohmann::ordered_json StatsJson(eng::desktop::DesktopSession& s, const eng::desktop::StartupMarks& marks,
                                 const eng::desktop::SpriteCache& sprites, const std::vector<uint8_t>* endedFrames) {
    const size_t sound = s.audio().DecodedBytes();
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
    // Wall time is what a player sees stutter: the frames of a run's first seconds, when
    // what the stage needs is still being loaded beside them.
    double startMax = 0;
    int startOver = 0, worst = 0;
    for (size_t i = 0; i < s.times().size(); ++i) {
        const auto& t = s.times()[i];
        if (t.atMs > kStartSeconds * 1000.0) break;
        if (t.wallMs > startMax) startMax = t.wallMs, worst = static_cast<int>(i) + 1;
        startOver += t.wallMs > kFrameBudgetMs ? 1 : 0;
    }
    // The worst frame's number counts the frames stepped, from 1.
    j["start_wall_ms"] = {{"max", round3(startMax)}, {"over_16_7", startOver}, {"worst_frame", worst}};
    const MemoryFigures m = ReadMemoryFigures();
    auto mb = [&](double kb) { return std::round(kb / 1024.0 * 10.0) / 10.0; };
    j["memory_mb"] = {{"peak", mb(m.peakKb)},
                      {"resident", mb(m.residentKb)},
                      {"anonymous", mb(m.anonymousKb)},
                      {"file", mb(m.fileKb)},
                      {"heap", mb(m.heapKb)},
                      {"decoded_sound", mb(static_cast<double>(sound) / 1024.0)},
                      {"decoded_sprites", mb(static_cast<double>(sprites.DecodedBytes()) / 1024.0)},
                      {"sprite_textures", mb(static_cast<double>(sprites.TextureBytes()) / 1024.0)}};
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
    // Looping, each stage's result is handed to onResult as soon as it is taken.
    WindowBot(HeadlessStage& game, const PlayOptions& o, bool loop, std::function<void(const PlayResult&)> onResult)
        : game_(game), options_(o), loop_(loop), onResult_(std::move(onResult)) {
        Start();
    }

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
            result_.notSaved = game_.NotSavedReason();
            done_ = !loop_;
            ++runs_;
            if (loop_) {
                if (onResult_) onResult_(result_);
                game_.ContinueToLobby();
                Start();
            }
        }
    }
    bool done() const { return done_; }
    int stagesPlayed() const { return runs_; }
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
    std::function<void(const PlayResult&)> onResult_;
    std::unique_ptr<Bot> bot_;
    PlayResult result_;
    // Long enough for an advert's countdown and the coin flight.
    static constexpr float kMaxResultSeconds = 30.f;
    HeadlessStage::RewardProgress reward_;
    bool ended_ = false, done_ = false;
    float resultSeconds_ = 0.f;
    int runs_ = 0;
};

// The ghost is see-through enough to never hide the player or the road.
constexpr float kGhostOpacity = 0.4f;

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
    // The store makes a missing profile folder itself, private to the player, and explains
    // and falls back to memory when it cannot.
    request.profileDir = !o.play.profileDir.empty() ? o.play.profileDir : o.bot ? std::string() : PlayersProfileDir();
    // Every run a person plays is kept in the profile folder; a bot's only with --record.
    std::optional<ReplayShelf> shelf;
    if (!o.bot && !request.profileDir.empty())
        shelf.emplace((std::filesystem::path(request.profileDir) / "replays").string());
    eng::desktop::StartupMarks marks;
    marks.Mark("main");
    GameWindow gw;
    bool opened = false, recordWritten = false;
    int code = 0;
    nlohmann::ordered_json stats;
    // One entry per stepped frame of a bot's run, as the session records its times; as many as it keeps.
    std::vector<uint8_t> endedFrames;
    if (o.stats && o.bot) endedFrames.reserve(1 << 16);
    // A person's every run starts from a stage built afresh, as a replay of it starts: the
    // session ends when they go back to the lobby after a result, and the next run's stage
    // is built on the progress saved. A bot plays its stages in one world.
    for (int run = 0;; ++run) {
        request.seed = o.play.seed + static_cast<uint64_t>(run);
        std::string message;
        std::unique_ptr<HeadlessGame> made = backend.make(request, &message);
        if (!message.empty()) err << "stairhop: play: " << message << "\n";
        auto* game = dynamic_cast<HeadlessStage*>(made.get());
        // The best run of the stage climbs beside the player, on the same road: the stage is
        // built again on the best run's seed when it had another.
        std::optional<Replay> best;
        if (game && shelf && game->scene().data && game->scene().data->IsGhostOn()) best = shelf->Best(game->Rules().stage);
        if (best && !(best->result.success && !best->result.timedOut)) best.reset();
        if (best && best->seed != request.seed) {
            made.reset();
            request.seed = best->seed;
            made = backend.make(request, &message);
            game = dynamic_cast<HeadlessStage*>(made.get());
        }
        if (!game && !opened) return headless("this game cannot be shown in a window");
        if (!game) {
            err << "stairhop: play: the next stage could not be built\n";
            code = 1;
            break;
        }
        if (!opened) {
            marks.Mark("scene");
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
            opened = true;
        } else {
            gw.window.SetPrefs(&game->world().prefs());
        }
        eng::desktop::DesktopSession session(game->world(), gw.window, gw.renderer);
        if (run == 0) marks.Mark("session");
        session.RecordTimes(o.stats);
        session.SetFixedStep(HeadlessGame::kFrameDt);

        std::unique_ptr<GhostRun> ghost;
        if (best) ghost = GhostRun::Make(*best, backend, game->world());
        if (ghost) session.SetGhost(&ghost->world(), ghost->Climber(), kGhostOpacity);

        ReplayRecorder recorder(*game, request.seed);
        eng::Ref<PlayerUnit> runPlayer;
        // The run begins with the start control, which the lobby's button or the bot presses.
        const auto begin = [&] {
            if (recorder.started() || !game->View().running) return;
            recorder.Begin();
            runPlayer = game->scene().main->Player;
            if (ghost) ghost->Begin();
        };
        eng::Input& input = game->world().input();
        input.SetPressObserver([&](eng::Input::Press press, glm::vec2 at) {
            begin();
            recorder.Record(press, at);
        });
        bool kept = false;
        const auto keep = [&] {
            if (kept || !recorder.finished()) return;
            kept = true;
            std::string why;
            if (!o.play.recordPath.empty() && !recordWritten) {
                recordWritten = true;
                if (!SaveReplay(recorder.replay(), o.play.recordPath, &why))
                    err << "stairhop: play: the replay was not saved: " << why << "\n", code = 1;
            }
            if (shelf && !shelf->Keep(recorder.replay(), &why))
                err << "stairhop: play: the run's replay was not kept: " << why << "\n";
        };
        // Lobby entry makes the player anew: the run's player gone is the way back to the lobby.
        const auto backAtLobby = [&] {
            return !o.bot && recorder.finished() && runPlayer.get() != game->scene().main->Player.get();
        };
        std::unique_ptr<WindowBot> bot;
        if (o.bot)
            bot = std::make_unique<WindowBot>(*game, o.play, o.loop, [&](const PlayResult& r) {
                out << PlayResultJson(r, o.play.bot).dump() << std::endl;
            });
        session.Run(
            [&](float dt) {
                begin();
                if (!bot) return;
                bot->BeforeStep(dt);
                if (endedFrames.size() < endedFrames.capacity()) endedFrames.push_back(bot->onResult() ? 1 : 0);
            },
            [&] {
                return (bot && bot->done()) || (o.frames > 0 && session.framesDrawn() >= o.frames) || backAtLobby();
            },
            [&] {
                recorder.Stepped();
                recorder.View();
                keep();
                if (ghost) ghost->Step();
            });
        input.SetPressObserver({});
        session.SetGhost(nullptr, nullptr, 0.f);

        code = session.graphicsFailed() ? 1 : code;
        if (o.stats) stats = StatsJson(session, marks, gw.renderer.sprites(), bot ? &endedFrames : nullptr);
        // As headless play says it: progress shown but not kept (a profile another process
        // holds, a full disk) is a failure of the run, not a success.
        if (const std::string notSaved = game->NotSavedReason(); !notSaved.empty()) {
            err << "stairhop: play: the progress of this run was not saved in the profile: "
                << cli::ForTerminal(notSaved) << "\n";
            code = 1;
        }
        if (bot) {
            if (!o.loop) {
                if (bot->done()) out << PlayResultJson(bot->result(), o.play.bot).dump() << "\n";
                else code = 1, err << "stairhop: play: the window closed before the stage's result\n";
            }
            // A loop ends when the player closes the window: every stage played has had its line.
            if (o.loop && bot->stagesPlayed() == 0)
                err << "stairhop: play: the window closed before the first stage's result\n";
            break;
        }
        if (!backAtLobby() || session.quitRequested()) break;
    }
    if (!o.play.recordPath.empty() && !recordWritten)
        err << "stairhop: play: no run reached its result, so no replay was written\n", code = 1;
    if (o.stats) out << stats.dump() << "\n";
    return code;
}

int RunDefault(const GameBackend& backend, std::ostream& out, std::ostream& err) {
    return RunWindowPlay(WindowPlayOptions{}, backend, out, err);
}
