/*
 * Builds a second stage from a recorded run and replays it, making the ghost's world current
 * inside each stepping call and leaving the live world current afterwards. Make comes first; Begin
 * then runs the recorded lobby through in one go, and Step does nothing until that has happened.
 */
#include "app/replay/GhostRun.h"

#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"

std::unique_ptr<GhostRun> GhostRun::Make(Replay best, const GameBackend& backend, eng::World& live) {
    std::unique_ptr<GhostRun> ghost(new GhostRun(std::move(best), live));
    std::string message;
    RunRequest request = ReplayRequest(ghost->replay_);
    ghost->game_ = backend.make(request, &message);
    // A new world becomes the thread's current one: the live world takes its place back.
    live.MakeCurrent();
    ghost->stage_ = dynamic_cast<HeadlessStage*>(ghost->game_.get());
    // A backend that made no game ends here too, since casting null gives null.
    if (!ghost->stage_) return nullptr;
    ghost->player_ = std::make_unique<ReplayPlayer>(*ghost->game_, ghost->replay_);
    return ghost;
}

GhostRun::~GhostRun() {
    if (!game_) return;
    eng::World::CurrentScope scope(stage_ ? stage_->world() : live_);
    // The player was built on the game, so it goes first.
    player_.reset();
    game_.reset();
}

eng::World& GhostRun::world() { return stage_->world(); }

void GhostRun::Begin() {
    if (begun_) return;
    begun_ = true;
    eng::World::CurrentScope scope(stage_->world());
    while (!player_->started() && player_->StepFrame()) {
    }
}

void GhostRun::Step() {
    if (!begun_) return;
    eng::World::CurrentScope scope(stage_->world());
    if (!player_->StepFrame()) stage_->Step();  // past its result the ghost's world goes on, untouched
}

const eng::Transform* GhostRun::Climber() const {
    const PlayerUnit* p = stage_->scene().main->Player.get();
    return p ? p->transform() : nullptr;
}
