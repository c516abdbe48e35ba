#pragma once
// Records a run at the door its input comes through. Headless, the game is wrapped: every
// press reaches the game and the replay alike and each step counts a frame. In the window,
// where the session presses and steps the world itself, the same record is kept through
// Begin, Record and Stepped. A checkpoint is taken every `every` frames and when the result
// is first seen. Room for a long stage's events and checkpoints is made up front, so steady
// play does not allocate.
#include <cstdint>

#include "app/commands/HeadlessGame.h"
#include "app/replay/Replay.h"
#include "platform/Input.h"

class ReplayRecorder : public HeadlessGame {
public:
    ReplayRecorder(HeadlessGame& game, uint64_t seed, int every = 60);

    const StageRules& Rules() const override { return game_.Rules(); }
    int Gold() const override { return game_.Gold(); }
    void PressStart() override;
    void Press(const Tap& tap) override;
    void PressBack() override;
    void Step() override;
    const GameView& View() override;
    RunEnd Outcome() const override { return game_.Outcome(); }
    int CollectReward() override { return game_.CollectReward(); }
    RewardReport Reward() const override { return game_.Reward(); }
    void ContinueToLobby() override { game_.ContinueToLobby(); }
    void ExtendRoadTo(int floor) override { game_.ExtendRoadTo(floor); }
    std::vector<RoadFloorData> Floors() const override { return game_.Floors(); }
    std::string NotSavedReason() const override { return game_.NotSavedReason(); }
    uint64_t StateHash() override { return game_.StateHash(); }
    ReplayProgress Progress() const override { return game_.Progress(); }
    uint64_t TablesHash() const override { return game_.TablesHash(); }

    // The start control has been pressed: the run begins, with the progress it reads.
    void Begin();
    // A press as the world's input queued it.
    void Record(eng::Input::Press press, glm::vec2 at);
    // One step of the world has been taken.
    void Stepped();

    // Ends the recording where the run stands (the result, or a run given up) if the result
    // has not ended it already, and fills in the result line.
    void Finish();
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    int64_t frames() const { return frames_; }
    const Replay& replay() const { return replay_; }

private:
    void Checkpoint();

    HeadlessGame& game_;
    Replay replay_;
    int64_t frames_ = 0;
    int taps_ = 0;
    bool started_ = false, finished_ = false, ended_ = false;
};

// The result line of the run `game` is playing, `frames` steps after its start control.
ReplayResult RunResultOf(HeadlessGame& game, int64_t frames, int taps, bool ended);
