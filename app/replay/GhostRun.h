#pragma once
// The player's best run of a stage, played again in a world of its own beside the live run
// so that the window can draw its climber over the live road. It shares nothing with the
// live world (objects, pools, random draws, clocks, input), which stays the thread's current
// world except while the ghost steps.
#include <memory>

#include "app/commands/HeadlessGame.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplayPlayer.h"

namespace eng {
class Transform;
class World;
}  // namespace eng
class HeadlessStage;

class GhostRun {
public:
    // None when the best run's stage cannot be built in a world of its own.
    static std::unique_ptr<GhostRun> Make(Replay best, const GameBackend& backend, eng::World& live);
    ~GhostRun();

    // The live run began: the ghost leaves its lobby as the recording did and starts too.
    void Begin();
    // One step, in step with the live run's.
    void Step();
    bool begun() const { return begun_; }
    eng::World& world();
    // The ghost climber, to be drawn; none before the ghost's stage has its player.
    const eng::Transform* Climber() const;
    int64_t frame() const { return player_->frame(); }

private:
    GhostRun(Replay best, eng::World& live) : replay_(std::move(best)), live_(live) {}

    Replay replay_;
    eng::World& live_;
    std::unique_ptr<HeadlessGame> game_;
    HeadlessStage* stage_ = nullptr;
    std::unique_ptr<ReplayPlayer> player_;
    bool begun_ = false;
};
