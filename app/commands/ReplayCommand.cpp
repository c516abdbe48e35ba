/*
 * Loads a recorded run and either describes it or plays it again and compares. RunReplay picks the
 * path: with info it prints the file's contents and never touches the backend, otherwise it plays
 * in a window when one is allowed and possible, and without one in the remaining cases. The JSON
 * and text helpers are shared, since the window's code prints its report through PlaybackJson and
 * PlaybackSummary too.
 */
#include "app/commands/ReplayCommand.h"

#include <cstdio>
#include <ostream>

#include "app/TerminalText.h"
#include "app/commands/GameNames.h"
#include "app/commands/ReplayWindow.h"
#include "library/GameUtility.h"

namespace {

// Serves both the recorded result and the one played back, so the two outputs have the same keys.
nlohmann::ordered_json ResultJson(const ReplayResult& r) {
    nlohmann::ordered_json j;
    j["success"] = r.success;
    j["timed_out"] = r.timedOut;
    j["floor"] = r.floor;
    j["time"] = r.time;
    j["frames"] = r.frames;
    j["taps"] = r.taps;
    j["coins"] = r.coins;
    j["sheep_caught"] = r.sheepCaught;
    j["rank"] = r.rank;
    return j;
}

// A timed-out run is named as given up whatever its success flag says, because that test comes
// first. The clock is rounded to three decimals, so 12.34567 reads 12.346.
std::string ResultText(const ReplayResult& r) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", r.time);
    return std::string(r.timedOut ? "no result (given up)" : r.success ? "cleared" : "failed") + " at floor " +
           std::to_string(r.floor) + ", " + time + " s on the clock, " + std::to_string(r.frames) + " frames, " +
           std::to_string(r.taps) + " taps, " + std::to_string(r.coins) + " coins, " + std::to_string(r.sheepCaught) +
           " sheep, rank " + std::to_string(r.rank);
}

}  // namespace

// Events and checkpoints are given as counts only. The rules version of this build stands beside
// the recorded one so that a reader can compare them.
nlohmann::ordered_json ReplayInfoJson(const Replay& r) {
    nlohmann::ordered_json j;
    j["format"] = r.format;
    j["rules"] = r.rules;
    j["rules_of_this_build"] = kReplayRulesVersion;
    j["tables"] = GameUtility::GetHex64(r.tables);
    j["stage"] = r.stage;
    j["mode"] = StageModeName(r.mode);
    j["seed"] = r.seed;
    j["progress"] = {{"character", r.progress.character}, {"gold", r.progress.gold},
                     {"freeze", r.progress.freeze},       {"limittime", r.progress.limitTime},
                     {"coin", r.progress.coin},           {"reward", r.progress.reward}};
    j["events"] = r.events.size();
    j["checkpoints"] = r.checkpoints.size();
    j["every"] = r.every;
    j["result"] = ResultJson(r.result);
    return j;
}

nlohmann::ordered_json PlaybackJson(const PlaybackReport& p) {
    nlohmann::ordered_json j;
    j["reproduced"] = p.reproduced();
    j["checkpoints"] = p.checkpoints;
    j["checkpoints_matched"] = p.checkpointsMatched;
    // The key is present only when a checkpoint differed. The index counts from 0 and is shown
    // from 1, so index 4 is checkpoint 5; "played" is null when the run ended before reaching it.
    if (p.firstDifference) {
        const auto& d = *p.firstDifference;
        j["first_difference"] = {{"checkpoint", d.index + 1},
                                 {"frame", d.frame},
                                 {"recorded", GameUtility::GetHex64(d.recorded)},
                                 {"played", d.played ? nlohmann::ordered_json(GameUtility::GetHex64(*d.played)) : nlohmann::ordered_json()}};
    }
    j["result_matches"] = p.resultMatches;
    j["result"] = ResultJson(p.result);
    j["rules_differ"] = p.rulesDiffer;
    j["tables_differ"] = p.tablesDiffer;
    return j;
}

// Differing rules or tables are mentioned only for a run that was not reproduced, where they may
// explain it; PlaybackJson lists them in either case.
std::string PlaybackSummary(const PlaybackReport& p) {
    if (p.reproduced())
        return "reproduced: all " + std::to_string(p.checkpoints) + " checkpoints and the result match";
    std::string s = "not reproduced: ";
    if (p.firstDifference) {
        const auto& d = *p.firstDifference;
        s += "checkpoint " + std::to_string(d.index + 1) + " of " + std::to_string(p.checkpoints) + " (frame " +
             std::to_string(d.frame) + ") " +
             (d.played ? "differs: recorded " + GameUtility::GetHex64(d.recorded) + ", played " + GameUtility::GetHex64(*d.played)
                       : "was never reached: the run ended before it");
    } else {
        // With no differing checkpoint, the result is what is left to explain the failure.
        s += "every checkpoint matches but the result line differs";
    }
    if (!p.resultMatches) s += "; the run played back was " + ResultText(p.result);
    if (p.rulesDiffer) s += "; the replay was recorded under other rules than this build's";
    if (p.tablesDiffer) s += "; the replay was recorded on other stage, character or buff tables";
    return s;
}

int RunReplay(const ReplayOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    std::string why;
    const auto replay = LoadReplay(o.path, &why);
    // An unreadable file ends here with the loader's reason, before any game is built.
    if (!replay) {
        err << "stairhop: replay: " << cli::ForTerminal(why) << "\n";
        return 1;
    }
    if (o.info) {
        if (o.json) {
            out << ReplayInfoJson(*replay).dump() << "\n";
            return 0;
        }
        const Replay& r = *replay;
        out << "format " << r.format << ", rules " << r.rules
            << (r.rules == kReplayRulesVersion ? " (this build's)" : " (this build plays rules " +
                                                                         std::to_string(kReplayRulesVersion) + ")")
            << ", tables " << GameUtility::GetHex64(r.tables) << "\n"
            << "stage " << r.stage << " (" << StageModeName(r.mode) << "), seed " << r.seed << "\n"
            << "progress: character " << r.progress.character << ", gold " << r.progress.gold << ", freeze "
            << r.progress.freeze << ", limit time " << r.progress.limitTime << ", coin " << r.progress.coin
            << ", reward " << r.progress.reward << "\n"
            << r.events.size() << " events, " << r.checkpoints.size() << " checkpoints every " << r.every
            << " frames\n"
            << "result: " << ResultText(r.result) << "\n";
        return 0;
    }
    // The reason for having no window is not asked for, because the command then simply goes on
    // without one. The speed matters only on this path.
    if (!o.headless && CanShowReplayWindow(nullptr))
        return RunReplayWindow(*replay, {.speed = o.speed, .json = o.json}, backend, out, err);
    const auto report = PlayBack(*replay, backend, &why);
    // No report means that the replay could not be played at all, which goes to err. A run that
    // was played but came out differently still prints its report to out; both cases exit with 1.
    if (!report) {
        err << "stairhop: replay: " << cli::ForTerminal(why) << "\n";
        return 1;
    }
    if (o.json) out << PlaybackJson(*report).dump() << "\n";
    else out << PlaybackSummary(*report) << "\n";
    return report->reproduced() ? 0 : 1;
}
