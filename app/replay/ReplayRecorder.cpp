/*
 * Builds a Replay while a run is played, either by wrapping the game or by being told of presses
 * and steps. Begin takes the stage, progress and table hash, presses are then stamped with the
 * current frame, and steps advance that frame and take checkpoints. Finish closes the record once,
 * and later presses and steps no longer change it.
 */
#include "app/replay/ReplayRecorder.h"

#include <cmath>

namespace {
// Ten minutes of a tap every frame, and a checkpoint a second for as long: far more than a stage.
constexpr size_t kReservedEvents = 36000;
constexpr size_t kReservedCheckpoints = 1024;
}  // namespace

ReplayResult RunResultOf(HeadlessGame& game, int64_t frames, int taps, bool ended) {
    ReplayResult r;
    const GameView& view = game.View();
    r.frames = frames;
    r.timedOut = !ended;
    r.floor = view.playerFloor;
    // Whole milliseconds, as the result line prints them.
    r.time = std::round(static_cast<double>(view.playingTime) * 1000.0) / 1000.0;
    r.taps = taps;
    // The outcome is asked for only when the run ended; otherwise success, rank, coins and sheep
    // keep their defaults.
    if (ended) {
        const RunEnd end = game.Outcome();
        r.success = end.success;
        r.sheepCaught = end.sheepCaught;
        r.rank = end.rank;
        r.coins = end.coins;
    }
    return r;
}

ReplayRecorder::ReplayRecorder(HeadlessGame& game, uint64_t seed, int every) : game_(game) {
    replay_.seed = seed;
    // Stepped divides by this interval, so zero or a negative value becomes 1.
    replay_.every = every < 1 ? 1 : every;
    replay_.events.reserve(kReservedEvents);
    replay_.checkpoints.reserve(kReservedCheckpoints);
}

void ReplayRecorder::Begin() {
    if (started_) return;
    const StageRules& rules = game_.Rules();
    replay_.stage = rules.stage;
    replay_.mode = rules.mode;
    replay_.progress = game_.Progress();
    replay_.tables = game_.TablesHash();
    started_ = true;
}

void ReplayRecorder::PressStart() {
    // The progress is what the lobby shows before the start control is pressed.
    Begin();
    game_.PressStart();
}

void ReplayRecorder::Record(eng::Input::Press press, glm::vec2 at) {
    // A press dropped here is not counted as a tap either, though Press and PressBack still pass
    // it to the game.
    if (!started_ || finished_ || replay_.events.size() >= kReplayMaxEvents) return;
    ReplayEvent e;
    // The stamp is the number of steps already taken, so playback makes the press before the next
    // step.
    e.frame = frames_;
    switch (press) {
        case eng::Input::Press::Pointer:
            e.kind = ReplayEvent::Kind::Pointer;
            e.x = at.x;
            e.y = at.y;
            break;
        case eng::Input::Press::Left: e.kind = ReplayEvent::Kind::Left; break;
        case eng::Input::Press::Right: e.kind = ReplayEvent::Kind::Right; break;
        case eng::Input::Press::Back: e.kind = ReplayEvent::Kind::Back; break;
    }
    if (e.kind != ReplayEvent::Kind::Back) ++taps_;
    replay_.events.push_back(e);
}

void ReplayRecorder::Press(const Tap& tap) {
    if (tap.via == Tap::Via::Pointer) Record(eng::Input::Press::Pointer, tap.position);
    else Record(tap.right ? eng::Input::Press::Right : eng::Input::Press::Left, {});
    game_.Press(tap);
}

void ReplayRecorder::PressBack() {
    Record(eng::Input::Press::Back, {});
    game_.PressBack();
}

void ReplayRecorder::Step() {
    // The game steps first, because a checkpoint hashes the state after the step.
    game_.Step();
    Stepped();
}

void ReplayRecorder::Stepped() {
    if (!started_) {
        ++replay_.lobbyFrames;
        return;
    }
    if (finished_) return;
    ++frames_;
    if (frames_ % replay_.every == 0) Checkpoint();
}

const GameView& ReplayRecorder::View() {
    const GameView& view = game_.View();
    // In the wrapped game the end is noticed only here, so look at the view between steps to stop
    // the frame count where the run ended.
    if (started_ && !finished_ && view.ended) {
        // The result ends the recording: what follows on the result screen is not part of the run.
        ended_ = true;
        Finish();
    }
    return view;
}

void ReplayRecorder::Checkpoint() {
    if (replay_.checkpoints.size() < kReplayMaxEvents) replay_.checkpoints.push_back({frames_, game_.StateHash()});
}

void ReplayRecorder::Finish() {
    if (finished_ || !started_) return;
    // With an interval of 60, a run ending at 120 already has its last checkpoint, while one
    // ending at 130 gets another.
    if (replay_.checkpoints.empty() || replay_.checkpoints.back().frame != frames_) Checkpoint();
    finished_ = true;
    replay_.result = RunResultOf(game_, frames_, taps_, ended_);
}
