/*
 * Plays a single bot run and reports it. RunPlay turns the options into a request, PlayOnce builds
 * the game and lets the bot play it, and the result goes to out as one JSON line while messages go
 * to err. That line is written before the checks on the replay file, the profile and the time
 * limit, so exit code 1 can come with a complete result.
 */
#include "app/commands/PlayCommand.h"

#include <ostream>
#include <stdexcept>

#include "app/TerminalText.h"
#include "app/commands/GameNames.h"
#include "app/replay/ReplayRecorder.h"

// ordered_json keeps insertion order, so the order of these statements is the order of the keys in
// the output.
nlohmann::ordered_json PlayResultJson(const PlayResult& r, BotKind bot) {
    nlohmann::ordered_json j;
    j["stage"] = r.stage;
    j["mode"] = StageModeName(r.mode);
    j["theme"] = r.theme;
    j["success"] = r.success;
    j["floor"] = r.floor;
    j["time"] = r.time;
    j["frames"] = r.frames;
    j["taps"] = r.taps;
    j["coins"] = r.coins;
    j["gold_before"] = r.goldBefore;
    j["gold_after"] = r.goldAfter;
    j["reward_base"] = r.reward.base;
    j["lucky"] = r.reward.lucky;
    j["multiplier"] = r.reward.multiplier;
    j["reward_paid"] = r.reward.paid;
    j["skipped"] = r.reward.skipped;
    j["sheep_caught"] = r.sheepCaught;
    j["rank"] = r.rank;
    j["seed"] = r.seed;
    j["bot"] = BotKindName(bot);
    j["timed_out"] = r.timedOut;
    return j;
}

PlayResult PlayOnce(const GameBackend& backend, const RunRequest& request, BotKind bot, std::string* message,
                    Replay* recorded) {
    auto game = backend.make(request, message);
    if (!game) throw std::runtime_error("the stage could not be built");
    auto player = MakeBot(bot, request.seed);
    if (!recorded) return PlayToResult(*game, *player, request.seed);
    // The recorder wraps the game and is played in its place, so the presses and steps of the run
    // pass through it. Finish has to come before the replay is copied out.
    ReplayRecorder recorder(*game, request.seed);
    PlayResult result = PlayToResult(recorder, *player, request.seed);
    recorder.Finish();
    *recorded = recorder.replay();
    return result;
}

int RunPlay(const PlayOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    RunRequest request;
    request.stage = o.stage;
    request.seed = o.seed;
    request.profileDir = o.profileDir;
    request.services = true;
    request.recordAnalytics = !o.noAnalytics;
    request.ads = o.ads;
    std::string message;
    PlayResult result;
    Replay recorded;
    try {
        result = PlayOnce(backend, request, o.bot, &message, o.recordPath.empty() ? nullptr : &recorded);
    } catch (const std::exception& e) {
        // PlayOnce may have filled the message before it threw, so it is printed ahead of the
        // error itself.
        if (!message.empty()) err << "stairhop: play: " << cli::ForTerminalLines(message) << "\n";
        err << "stairhop: play: " << cli::ForTerminal(e.what()) << "\n";
        return 1;
    }
    if (!message.empty()) err << "stairhop: play: " << cli::ForTerminalLines(message) << "\n";
    out << PlayResultJson(result, o.bot).dump() << "\n";
    std::string why;
    if (!o.recordPath.empty() && !SaveReplay(recorded, o.recordPath, &why)) {
        err << "stairhop: play: the replay was not saved: " << cli::ForTerminal(why) << "\n";
        return 1;
    }
    if (!result.notSaved.empty()) {
        err << "stairhop: play: the progress of this run was not saved in the profile: "
            << cli::ForTerminal(result.notSaved) << "\n";
        return 1;
    }
    // PlayOnce passes no limits of its own, so the default printed here is the one that applied to
    // the run.
    if (result.timedOut) {
        err << "stairhop: play: stage " << result.stage << " reached no result within " << PlayLimits{}.maxSeconds
            << " s of game time\n";
        return 1;
    }
    return 0;
}
