// Recorded runs played back on the real game: the golden replays reproduce checkpoint for
// checkpoint, and a run that is not the one recorded is caught at the first checkpoint after
// it went another way.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/commands/HeadlessStage.h"
#include "app/commands/PlayCommand.h"
#include "app/commands/ReplayCommand.h"
#include "app/replay/ReplayPlayer.h"
#include "stage/EnemyUnit.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"

namespace {

const std::string kReplayDir = std::string(STAIRHOP_SOURCE_DIR) + "/tests/replays";

// One entry of replays.txt: the replay's file name without its extension, the stage it must hold,
// and the word that selects which check it has to pass.
struct Golden {
    std::string name, shows;
    int stage = 0;
};

// The columns are name, stage, seed, bot and shows, split at white space. Seed and bot are read
// just to get past them. A line "x 9 3 b coins" gives name x, stage 9 and shows "coins"; a line
// with too few words leaves shows empty, which the golden test reports as unknown. If the file
// can't be opened the list is empty, and that test stops on it.
std::vector<Golden> GoldenList() {
    std::vector<Golden> out;
    std::ifstream in(kReplayDir + "/replays.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Golden g;
        std::string seed, bot;
        words >> g.name >> g.stage >> seed >> bot >> g.shows;
        out.push_back(g);
    }
    return out;
}

// What a played-back run showed on its way, watched frame by frame on the game's own units.
struct Seen {
    // Each flag stays set once it has been seen in some frame.
    bool freeze = false, knockback = false, strike = false;
};

// Builds a fresh headless game from the replay's own request and steps it until the player has no
// more frames. Pass a Seen to have the units inspected after each step; without one, just the
// report is wanted.
PlaybackReport PlayWatching(const Replay& replay, Seen* seen = nullptr) {
    std::string message;
    HeadlessStage game(ReplayRequest(replay), &message);
    ReplayPlayer player(game, replay);
    float thunderBefore = 0.f;
    while (player.StepFrame()) {
        if (!seen) continue;
        const GameMainManager& m = *game.scene().main;
        seen->knockback |= m.Player && m.Player->IsKnockback;
        seen->freeze |= m.Enemy && m.Enemy->RemainFreezeTime() > 0.f;
        // The thunder's countdown starts again after each strike.
        const float thunder = m.RemainThunderTime();
        // A strike is read from the countdown jumping up. With 0.1 s left before and 3 s now, 3 >
        // 0.6 counts; a rise of half a second or less does not. The earlier reading must be above
        // 0, so the first filling of the countdown from its initial 0 is not taken for a strike.
        seen->strike |= m.IsGamePlaying && thunderBefore > 0.f && thunder > thunderBefore + 0.5f;
        thunderBefore = thunder;
    }
    return player.report();
}

// Without a progress, the request carries stage and seed alone and leaves the rest at its
// defaults. With one, it goes through ReplayRequest, the same way a playback sets up its game.
Replay Record(int stage, uint64_t seed, BotKind bot, std::optional<ReplayProgress> progress = std::nullopt) {
    Replay wanted;
    wanted.stage = stage;
    wanted.seed = seed;
    if (progress) wanted.progress = *progress;
    RunRequest request = progress ? ReplayRequest(wanted) : RunRequest{.stage = stage, .seed = seed};
    Replay replay;
    std::string message;
    PlayOnce(StageBackend(), request, bot, &message, &replay);
    return replay;
}

TEST(GoldenReplays, EveryModeReproducesAndShowsWhatItIsKeptFor) {
    const std::vector<Golden> list = GoldenList();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(list.empty());
    std::set<eStageMode> modes;
    for (const Golden& g : list) {
        SCOPED_TRACE(g.name);
        std::string error;
        const auto replay = LoadReplay(kReplayDir + "/" + g.name + ".replay", &error);
        ASSERT_TRUE(replay) << error;
        EXPECT_EQ(replay->stage, g.stage);
        modes.insert(replay->mode);
        Seen seen;
        const PlaybackReport report = PlayWatching(*replay, &seen);
        EXPECT_TRUE(report.reproduced()) << PlaybackSummary(report)
                                         << "\nIf the change meant to alter outcomes, run scripts/update-replays.sh";
        EXPECT_FALSE(report.tablesDiffer);
        // The reader demands that the result sits on the last checkpoint, so two checkpoints mean
        // at least one comparison before the end.
        EXPECT_GE(report.checkpoints, 2u);
        const ReplayResult& r = replay->result;
        // Freeze, knockback and strike leave no mark in the result line, so they are watched
        // during playback. Sheep, coins and fail are judged from the recorded result, which
        // reproduced() has already compared with the played one.
        if (g.shows == "freeze") EXPECT_TRUE(seen.freeze);
        else if (g.shows == "knockback") EXPECT_TRUE(seen.knockback);
        else if (g.shows == "strike") EXPECT_TRUE(seen.strike);
        else if (g.shows == "sheep") EXPECT_GT(r.sheepCaught, 0);
        else if (g.shows == "coins") EXPECT_GT(r.coins, 0);
        else if (g.shows == "fail") EXPECT_FALSE(r.success || r.timedOut);
        else ADD_FAILURE() << "unknown SHOWS '" << g.shows << "' in replays.txt";
    }
    // The sets must be equal: dropping the last replay of a mode fails here, and so does adding
    // one of a mode not listed.
    EXPECT_EQ(modes, (std::set<eStageMode>{eStageMode::Chaser, eStageMode::Shepherd, eStageMode::Race,
                                           eStageMode::Electric, eStageMode::GoldBonus}));
}

TEST(ReplayPlayback, ARunThatWentAnotherWayIsCaughtAtTheFirstCheckpointAfterIt) {
    const Replay recorded = Record(9, 3, BotKind::Human);
    // With at least 20 events, the one in the middle has a good stretch of play before and after
    // it.
    ASSERT_GE(recorded.events.size(), 20u);
    // The unchanged run has to reproduce first, or a difference found later would say nothing
    // about the change.
    ASSERT_TRUE(PlayWatching(recorded).reproduced());
    struct Case {
        const char* what;
        std::function<void(Replay&)> change;
        int64_t changedAt;  // the first frame the change can show on
    };
    const size_t k = recorded.events.size() / 2;
    const int64_t atK = recorded.events[k].frame;
    // Each change is paired with the frame before which the run must still match. A new seed can
    // show from the start, hence 0. The tap on the other side mirrors around x = 540: 300 becomes
    // 810, and 540 itself becomes 270.
    const Case cases[] = {
        {"the taps from the middle on half a second later",
         [k](Replay& r) {
             // Moving the whole tail by the same 30 frames keeps the events in order.
             for (size_t i = k; i < r.events.size(); ++i) r.events[i].frame += 30;
         },
         atK},
        {"a tap on the other side",
         [k](Replay& r) { r.events[k].x = r.events[k].x < 540.f ? 810.f : 270.f; }, atK},
        {"a tap lost", [k](Replay& r) { r.events.erase(r.events.begin() + static_cast<long>(k)); }, atK},
        {"another seed", [](Replay& r) { ++r.seed; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so the changes do not add up.
        Replay changed = recorded;
        c.change(changed);
        const PlaybackReport report = PlayWatching(changed);
        ASSERT_TRUE(report.firstDifference) << PlaybackSummary(report);
        const auto& d = *report.firstDifference;
        EXPECT_GE(d.frame, c.changedAt) << "checkpoints before the change still match";
        // The index counts from 0, so it equals the number of checkpoints before it: a first
        // difference at index 3 means that 0, 1 and 2 matched.
        EXPECT_EQ(report.checkpointsMatched, d.index);
        // With an interval of 60 and a change at frame 600, the difference must turn up before
        // frame 840.
        EXPECT_LT(d.frame, c.changedAt + 4 * recorded.every) << "caught soon after";
        EXPECT_FALSE(report.reproduced());
    }
}

TEST(ReplayPlayback, TheProgressTheRunReadsIsRecordedAndRestored) {
    const ReplayProgress buffed{.character = 3, .gold = 700, .freeze = 3, .limitTime = 5, .coin = 2, .reward = 4};
    const Replay replay = Record(4, 5, BotKind::Human, buffed);
    EXPECT_EQ(replay.progress, buffed);
    const PlaybackReport report = PlayWatching(replay);
    EXPECT_TRUE(report.reproduced()) << PlaybackSummary(report);
    // Shepherd's time limit grows with the limit-time buff character 3 carries: other levels, another run.
    Replay unbuffed = replay;
    // Nothing but the limit-time level changes, from 5 to 1, so the difference can come from
    // nowhere else. It has to show at the very first checkpoint.
    unbuffed.progress.limitTime = 1;
    const PlaybackReport other = PlayWatching(unbuffed);
    ASSERT_TRUE(other.firstDifference);
    EXPECT_EQ(other.firstDifference->index, 0u);
}

TEST(ReplayPlayback, OtherRulesAreNamedAndTheRunStillCompared) {
    Replay replay = Record(6, 2, BotKind::Perfect);
    // A different rules version is reported on its own and does not count against reproduced().
    replay.rules = kReplayRulesVersion + 1;
    const PlaybackReport same = PlayWatching(replay);
    EXPECT_TRUE(same.rulesDiffer);
    EXPECT_TRUE(same.reproduced());
    // The checkpoints stay as recorded, so the mismatch is in the result alone: reproduced() turns
    // false while firstDifference, which tells of checkpoints, stays empty.
    replay.result.floor += 1;
    const PlaybackReport other = PlayWatching(replay);
    EXPECT_FALSE(other.reproduced());
    EXPECT_FALSE(other.firstDifference) << "only the result line was changed";
    const std::string summary = PlaybackSummary(other);
    EXPECT_NE(summary.find("the result line differs"), std::string::npos) << summary;
    EXPECT_NE(summary.find("recorded under other rules"), std::string::npos) << summary;
}

TEST(ReplayCommand, ReportsAsTextOrJsonAndExitsByTheOutcome) {
    const std::string golden = kReplayDir + "/race-knockback.replay";
    struct Case {
        ReplayOptions options;
        int code;
        const char* out;  // a part of the output
    };
    // These texts depend on the recorded file: recording race-knockback anew with another length
    // changes the 15.
    const Case cases[] = {
        {{.path = golden, .headless = true}, 0, "reproduced: all 15 checkpoints and the result match"},
        {{.path = golden, .info = true}, 0, "stage 9 (Race), seed 3"},
        {{.path = golden, .info = true, .json = true}, 0, "\"mode\":\"Race\""},
        {{.path = golden, .json = true, .headless = true}, 0, "\"reproduced\":true"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunReplay(c.options, StageBackend(), out, err), c.code) << err.str();
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        if (c.options.json) {
            // With exceptions turned off, parse returns a discarded value for bad JSON, which is
            // not an object, so the check fails and nothing is thrown.
            EXPECT_TRUE(nlohmann::json::parse(out.str(), nullptr, false).is_object()) << out.str();
        }
    }
    std::ostringstream out, err;
    // The list file exists but is no replay, so this reaches the format check and not the "cannot
    // be opened" path.
    EXPECT_EQ(RunReplay({.path = kReplayDir + "/replays.txt", .headless = true}, StageBackend(), out, err), 1);
    // The message quotes the first 40 characters of replays.txt, so rewording the start of that
    // file breaks this comparison.
    EXPECT_EQ(err.str(), "stairhop: replay: " + kReplayDir + "/replays.txt: line 1: not a Stairhop replay (it starts with "
                         "'# The golden replays: one recorded run p...')\n");
}

}  // namespace
