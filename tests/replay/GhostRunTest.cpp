// A ghost run is drawn only: the live run beside it comes out the same, checkpoint for
// checkpoint, whether the ghost climbs beside it or not.
#include <gtest/gtest.h>

#include "app/commands/HeadlessStage.h"
#include "app/commands/PlayLoop.h"
#include "app/replay/GhostRun.h"
#include "app/replay/ReplayRecorder.h"
#include "platform/World.h"

namespace {

const std::string kReplayDir = std::string(STAIRHOP_SOURCE_DIR) + "/tests/replays/";

// The live game with a ghost stepped after each of its steps, as the window steps them.
class WithGhost : public ReplayRecorder {
public:
    WithGhost(HeadlessGame& live, uint64_t seed, GhostRun& ghost) : ReplayRecorder(live, seed), ghost_(ghost) {}
    void PressStart() override {
        ReplayRecorder::PressStart();
        ghost_.Begin();
    }
    void Step() override {
        ReplayRecorder::Step();
        ghost_.Step();
    }

private:
    GhostRun& ghost_;
};

Replay RecordLive(const Replay& best, BotKind kind, const Replay* ghostOf) {
    std::string message;
    HeadlessStage live(ReplayRequest(best), &message);
    auto bot = MakeBot(kind, best.seed);
    std::unique_ptr<GhostRun> ghost;
    if (ghostOf) {
        ghost = GhostRun::Make(*ghostOf, StageBackend(), live.world());
        EXPECT_TRUE(ghost);
        EXPECT_EQ(eng::World::CurrentOrNull(), &live.world()) << "the live world stays the current one";
    }
    if (!ghost) {
        ReplayRecorder recorder(live, best.seed);
        PlayToResult(recorder, *bot, best.seed);
        recorder.Finish();
        return recorder.replay();
    }
    WithGhost recorder(live, best.seed, *ghost);
    PlayToResult(recorder, *bot, best.seed);
    recorder.Finish();
    EXPECT_GT(ghost->frame(), 100) << "the ghost climbed along";
    return recorder.replay();
}

TEST(GhostRun, TheLiveRunIsTheSameWithTheGhostOnAndOff) {
    for (const char* name : {"race-knockback", "chaser-freeze", "electric-strike"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto best = LoadReplay(kReplayDir + name + ".replay", &error);
        ASSERT_TRUE(best) << error;
        // The live player is another bot than the ghost's, so the two runs go their own ways.
        const Replay off = RecordLive(*best, BotKind::Perfect, nullptr);
        const Replay on = RecordLive(*best, BotKind::Perfect, &*best);
        EXPECT_EQ(on.events, off.events);
        EXPECT_EQ(on.checkpoints, off.checkpoints);
        EXPECT_EQ(on.result, off.result);
        EXPECT_NE(on.checkpoints, best->checkpoints) << "the live run is not the ghost's";
    }
}

}  // namespace
