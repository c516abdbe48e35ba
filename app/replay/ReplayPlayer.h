#pragma once
// Plays a replay on a headless game one frame at a time, as the recording was made: the
// start control, then before each step the presses of that frame, and after each step the
// recorded checkpoint of that frame compared with the game's. The first checkpoint that
// differs (or that the run never reached) is kept for the report.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/commands/HeadlessGame.h"
#include "app/replay/Replay.h"

struct PlaybackReport {
    size_t checkpoints = 0;         // recorded
    size_t checkpointsMatched = 0;  // before the first difference
    struct Difference {
        size_t index = 0;  // of the checkpoint, from 0
        int64_t frame = 0;
        uint64_t recorded = 0;
        std::optional<uint64_t> played;  // none: the run played back never reached that frame
    };
    std::optional<Difference> firstDifference;
    ReplayResult result;   // as played back
    bool resultMatches = false;
    bool rulesDiffer = false;   // recorded under other rules than this build's
    bool tablesDiffer = false;  // recorded on other tables

    bool reproduced() const { return !firstDifference && resultMatches; }
};

// The request that builds the game a replay was recorded on.
RunRequest ReplayRequest(const Replay& replay);

class ReplayPlayer {
public:
    // On a game at its lobby, freshly built from ReplayRequest(replay).
    ReplayPlayer(HeadlessGame& game, const Replay& replay);

    // One frame: BeforeStep, the game's step, AfterStep. False once the run has reached its
    // result or the recording's last frame.
    bool StepFrame();
    // For a session that steps the world itself (the window): the lobby's frames, the start
    // control and this frame's presses; false (and nothing to step) once done.
    bool BeforeStep();
    void AfterStep();
    bool done() const { return done_; }
    bool started() const { return started_; }
    int64_t frame() const { return frames_; }
    const PlaybackReport& report() const { return report_; }

private:
    void Compare();
    void Finish(bool ended);

    HeadlessGame& game_;
    const Replay& replay_;
    PlaybackReport report_;
    size_t nextEvent_ = 0, nextCheckpoint_ = 0;
    int64_t lobbyFrames_ = 0, frames_ = 0;
    int taps_ = 0;
    bool started_ = false, done_ = false;
};

// Builds the stage of `replay` on `backend` and plays it to the end; a stage that cannot be
// built is an error in *error.
std::optional<PlaybackReport> PlayBack(const Replay& replay, const GameBackend& backend, std::string* error);
