#pragma once
// Records a run at the door its input comes through: a headless game wrapped so that every
// press reaches the game and the replay alike, each step counts a frame, and a checkpoint is
// taken every `every` frames and when the result is first seen. Room for a long stage's
// events and checkpoints is made up front, so steady play does not allocate.
#include <cstdint>

#include "app/commands/HeadlessGame.h"
#include "app/replay/Replay.h"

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

    // Ends the recording where the run stands (the result, or a run given up) if the result
    // has not ended it already, and fills in the result line.
    void Finish(const ReplayResult& result);
    bool finished() const { return finished_; }
    int64_t frames() const { return frames_; }
    const Replay& replay() const { return replay_; }

private:
    void Checkpoint();

    HeadlessGame& game_;
    Replay replay_;
    int64_t frames_ = 0;
    bool started_ = false, finished_ = false;
};
