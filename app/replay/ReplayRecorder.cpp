#include "app/replay/ReplayRecorder.h"

namespace {
// Ten minutes of a tap every frame, and a checkpoint a second for as long: far more than a stage.
constexpr size_t kReservedEvents = 36000;
constexpr size_t kReservedCheckpoints = 1024;
}  // namespace

ReplayRecorder::ReplayRecorder(HeadlessGame& game, uint64_t seed, int every) : game_(game) {
    replay_.seed = seed;
    replay_.every = every < 1 ? 1 : every;
    replay_.events.reserve(kReservedEvents);
    replay_.checkpoints.reserve(kReservedCheckpoints);
}

void ReplayRecorder::PressStart() {
    // The progress is what the lobby shows before the start control is pressed.
    const StageRules& rules = game_.Rules();
    replay_.stage = rules.stage;
    replay_.mode = rules.mode;
    replay_.progress = game_.Progress();
    replay_.tables = game_.TablesHash();
    game_.PressStart();
    started_ = true;
}

void ReplayRecorder::Press(const Tap& tap) {
    if (started_ && !finished_) {
        ReplayEvent e;
        e.frame = frames_;
        if (tap.via == Tap::Via::Pointer) {
            e.kind = ReplayEvent::Kind::Pointer;
            e.x = tap.position.x;
            e.y = tap.position.y;
        } else {
            e.kind = tap.right ? ReplayEvent::Kind::Right : ReplayEvent::Kind::Left;
        }
        if (replay_.events.size() < kReplayMaxEvents) replay_.events.push_back(e);
    }
    game_.Press(tap);
}

void ReplayRecorder::PressBack() {
    if (started_ && !finished_ && replay_.events.size() < kReplayMaxEvents)
        replay_.events.push_back({.frame = frames_, .kind = ReplayEvent::Kind::Back});
    game_.PressBack();
}

void ReplayRecorder::Step() {
    game_.Step();
    if (!started_ || finished_) return;
    ++frames_;
    if (frames_ % replay_.every == 0) Checkpoint();
}

const GameView& ReplayRecorder::View() {
    const GameView& view = game_.View();
    if (started_ && !finished_ && view.ended) {
        // The result ends the recording: what follows on the result screen is not part of the run.
        if (replay_.checkpoints.empty() || replay_.checkpoints.back().frame != frames_) Checkpoint();
        finished_ = true;
    }
    return view;
}

void ReplayRecorder::Checkpoint() {
    if (replay_.checkpoints.size() < kReplayMaxEvents) replay_.checkpoints.push_back({frames_, game_.StateHash()});
}

void ReplayRecorder::Finish(const ReplayResult& result) {
    if (!finished_) {
        if (replay_.checkpoints.empty() || replay_.checkpoints.back().frame != frames_) Checkpoint();
        finished_ = true;
    }
    replay_.result = result;
    replay_.result.frames = replay_.checkpoints.empty() ? frames_ : replay_.checkpoints.back().frame;
}
