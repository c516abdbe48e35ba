/*
 * Replays a recorded run on a headless game and notes where it first departs from the recording.
 * PlayBack builds the game from the replay's stage, seed and progress and calls StepFrame until it
 * returns false; a caller that steps the world itself puts its step between BeforeStep and
 * AfterStep. Both routes share the frame count and the event and checkpoint cursors, which only
 * move forward, so both lists must be in frame order.
 */
#include "app/replay/ReplayPlayer.h"

#include "app/replay/ReplayRecorder.h"
#include "platform/PreferenceStore.h"

namespace {
// The keys the progress a run reads is kept under; buff levels are per character.
void StoreProgress(eng::PreferenceStore& prefs, const ReplayProgress& p) {
    const std::string c = std::to_string(p.character);
    prefs.SetInt("s22character", p.character);
    // Owned, so the data manager keeps it as the current character.
    prefs.SetString("s22characterInven", c);
    prefs.SetInt("s22gold", p.gold);
    prefs.SetInt("s22freezelevel_char" + c, p.freeze);
    prefs.SetInt("s22limittimelevel_char" + c, p.limitTime);
    prefs.SetInt("s22coinlevel_char" + c, p.coin);
    prefs.SetInt("s22rewardlevel_char" + c, p.reward);
}
}  // namespace

RunRequest ReplayRequest(const Replay& replay) {
    RunRequest request;
    request.stage = replay.stage;
    request.seed = replay.seed;
    // The progress is copied into the closure, so the request does not need the replay to stay
    // alive.
    request.prepareProfile = [progress = replay.progress](eng::PreferenceStore& prefs) { StoreProgress(prefs, progress); };
    return request;
}

ReplayPlayer::ReplayPlayer(HeadlessGame& game, const Replay& replay) : game_(game), replay_(replay) {
    report_.checkpoints = replay.checkpoints.size();
    report_.rulesDiffer = replay.rules != kReplayRulesVersion;
    report_.tablesDiffer = replay.tables != game.TablesHash();
}

bool ReplayPlayer::StepFrame() {
    if (!BeforeStep()) return false;
    game_.Step();
    AfterStep();
    return true;
}

bool ReplayPlayer::BeforeStep() {
    if (done_) return false;
    if (!started_) {
        // With two lobby frames the third call falls through, presses start and goes straight on
        // to the presses of frame 0.
        if (lobbyFrames_ < replay_.lobbyFrames) return true;
        game_.PressStart();
        started_ = true;
    }
    const GameView& view = game_.View();
    if (view.ended || frames_ >= replay_.result.frames) {
        Finish(view.ended);
        return false;
    }
    // An event from an earlier frame is pressed late rather than left to block those behind it.
    for (; nextEvent_ < replay_.events.size() && replay_.events[nextEvent_].frame <= frames_; ++nextEvent_) {
        const ReplayEvent& e = replay_.events[nextEvent_];
        if (e.kind == ReplayEvent::Kind::Back) {
            game_.PressBack();
            continue;
        }
        Tap tap;
        tap.right = e.kind == ReplayEvent::Kind::Right;
        tap.via = e.kind == ReplayEvent::Kind::Pointer ? Tap::Via::Pointer : Tap::Via::ArrowKey;
        tap.position = {e.x, e.y};
        game_.Press(tap);
        ++taps_;
    }
    return true;
}

void ReplayPlayer::AfterStep() {
    if (!started_) {
        ++lobbyFrames_;
        return;
    }
    ++frames_;
    // The modulo needs a non-zero interval; the recorder clamps its own to at least 1.
    if (frames_ % replay_.every == 0) Compare();
}

void ReplayPlayer::Compare() {
    if (nextCheckpoint_ >= replay_.checkpoints.size()) return;
    const ReplayCheckpoint& want = replay_.checkpoints[nextCheckpoint_];
    // A checkpoint of another frame stays at the cursor, so Finish can report it as missed.
    if (want.frame != frames_) return;
    ++nextCheckpoint_;
    const uint64_t got = game_.StateHash();
    // The cursor still advances after a difference, but matches are no longer counted.
    if (report_.firstDifference) return;
    if (got == want.hash) {
        ++report_.checkpointsMatched;
        return;
    }
    report_.firstDifference = {nextCheckpoint_ - 1, want.frame, want.hash, got};
}

void ReplayPlayer::Finish(bool ended) {
    done_ = true;
    // The end's checkpoint is taken where the run ended, whether or not a whole interval fell there.
    if (frames_ % replay_.every != 0) Compare();
    // With checkpoints at 60, 120, 180 and 200, a playback that ends at 150 reports index 2, frame
    // 180, with no played hash.
    if (!report_.firstDifference && nextCheckpoint_ < replay_.checkpoints.size()) {
        const ReplayCheckpoint& missed = replay_.checkpoints[nextCheckpoint_];
        report_.firstDifference = {nextCheckpoint_, missed.frame, missed.hash, std::nullopt};
    }
    report_.result = RunResultOf(game_, frames_, taps_, ended);
    report_.resultMatches = report_.result == replay_.result;
}

std::optional<PlaybackReport> PlayBack(const Replay& replay, const GameBackend& backend, std::string* error) {
    std::string message;
    auto game = backend.make(ReplayRequest(replay), &message);
    if (!game) {
        if (error) *error = message.empty() ? "the stage could not be built" : message;
        return std::nullopt;
    }
    ReplayPlayer player(*game, replay);
    while (player.StepFrame()) {
    }
    return player.report();
}
