#pragma once
// The real game as a headless game: the authored scene in a world of its own, on the thread
// that makes it. Worlds share nothing, so stages can run side by side on worker threads.
#include <memory>
#include <string>

#include "app/GameScene.h"
#include "app/commands/HeadlessGame.h"

namespace eng {
class World;
}

class HeadlessStage : public HeadlessGame, public FloorSource {
public:
    // Opens the profile (a fresh one in memory when none is named), stores the asked-for
    // stage, builds the scene with the run's seed and lets it enter the lobby.
    HeadlessStage(const RunRequest& request, std::string* message);
    ~HeadlessStage() override;
    HeadlessStage(const HeadlessStage&) = delete;
    HeadlessStage& operator=(const HeadlessStage&) = delete;

    const StageRules& Rules() const override { return rules_; }
    int Gold() const override;
    void PressStart() override;
    void Press(const Tap& tap) override;
    void PressBack() override;
    void Step() override;
    const GameView& View() override;
    RunEnd Outcome() const override;
    int CollectReward() override;
    // Where a bot is on the result screen, for taking its reward one frame at a time.
    struct RewardProgress {
        int takenFor = -1;  // the result whose reward was taken
        bool skipAsked = false;
    };
    // One frame of what CollectReward does: presses what the bot would press now and says
    // whether the screen is complete (its continue control shown, no advert up).
    bool RewardStep(RewardProgress& progress);
    RewardReport Reward() const override;
    void ContinueToLobby() override;
    void ExtendRoadTo(int floor) override;
    std::vector<RoadFloorData> Floors() const override;
    std::string NotSavedReason() const override;
    const RoadFloorData* FloorAt(int floor) const override;
    uint64_t StateHash() override;
    ReplayProgress Progress() const override;
    uint64_t TablesHash() const override;

    eng::World& world() { return *world_; }
    GameScene& scene() { return scene_; }

private:
    void ReadRules();

    std::unique_ptr<eng::World> world_;
    GameScene scene_;
    StageRules rules_;
    GameView view_;
    int resultsBefore_ = 0;
    int goldAtStart_ = 0;
    AdsPlan ads_;
};

// Rows of the stage table built into the program.
int ShippedStageCount();

GameBackend StageBackend();
