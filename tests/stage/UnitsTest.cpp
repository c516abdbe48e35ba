// The units on the road: the player's jumps, the chaser, the sheep and the racers.
#include <gtest/gtest.h>

#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "library/VexorTweenPunchPosition.h"
#include "platform/tween/TweenManager.h"
#include "presentation/GameCameraManager.h"
#include "presentation/ResourceManager.h"
#include "stage/EnemyUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"
#include "tests/support/StageFixture.h"

namespace {

// The first floor from `from` on whose record satisfies pred, or -1.
template <class Pred>
int FindFloor(GameMainManager& m, int from, Pred pred) {
    // The scan includes LastRoadDataFloor but goes no further, so a match on road not yet
    // generated comes back as -1. Each record is dereferenced unchecked, so `from` must itself be
    // a floor that still has a record.
    for (int floor = from; floor <= m.LastRoadDataFloor; ++floor)
        if (pred(*m.FindRoadData(floor))) return floor;
    return -1;
}

// Stage numbers start at 1 and rows at 0, so stage 4 edits rows[3]. The edit works on a copy of
// the rows, and nothing changes in the asset until Build takes them back. Callers pass the address
// of the result to the fixture, so they hold it in a local declared before the fixture, which is
// then destroyed after it.
Vexor53::TableStageAsset WithStage(int stage, const std::function<void(Vexor53::TableStageJson&)>& edit) {
    Vexor53::TableStageAsset asset = Vexor53::ShippedTableStageAsset();
    std::vector<Vexor53::TableStageJson> rows = asset.GetDataArray();
    edit(rows[static_cast<size_t>(stage - 1)]);
    asset.Build(rows);
    return asset;
}

// Floor numbers at which a unit started a hop, one entry per frame that raised its floor.
std::vector<int64_t> HopFrames(StageFixture& f, const std::function<int()>& floor, float seconds) {
    // The entries are frame counts, so the difference between two neighbours is the hop period in
    // frames. The floor is read once before the first step, which means a hop begun earlier is not
    // listed.
    std::vector<int64_t> frames;
    int last = floor();
    // The frame total is cut to a whole number: 3 seconds at 1/64 gives 192 steps.
    for (int i = 0; i < static_cast<int>(seconds / f.dt()); ++i) {
        f.Step();
        // Any change of floor counts, a drop as well as a rise, so this suits units that are not
        // knocked back while it samples.
        if (floor() != last) frames.push_back(f.world().time().frameCount);
        last = floor();
    }
    return frames;
}

}  // namespace

// ---- player ----------------------------------------------------------------------------

TEST(PlayerUnit, ATapAtExactlyHalfTheScreenJumpsLeftAndArrowsJumpToo) {
    // The yaw is compared with eulerAngles, which reports a left turn as 315 and not as -45, so
    // the table has to use the same form.
    struct Case {
        const char* name;
        std::function<void(eng::Input&)> press;
        float facing;  // world yaw of the jump: 45 right, 315 (-45) left
    };
    // The first two rows pin the border between the halves: exactly half the width still belongs
    // to the left, and one pixel more is already right.
    const Case cases[] = {
        {"half width", [](eng::Input& in) { in.PressPointer({static_cast<float>(in.screenWidth()) * 0.5f, 10.f}); }, 315.f},
        {"right half", [](eng::Input& in) { in.PressPointer({static_cast<float>(in.screenWidth()) * 0.5f + 1.f, 10.f}); }, 45.f},
        {"left arrow", [](eng::Input& in) { in.PressLeft(); }, 315.f},
        {"right arrow", [](eng::Input& in) { in.PressRight(); }, 45.f},
    };
    // A new fixture for each case puts the player back on floor 0 and the sound counts back to
    // zero, so one jump must give exactly floor 1 and one sound. The direction may lead off the
    // road; one step is too short for that to matter to these checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageFixture f({.stage = 4, .seed = 2});
        f.PressStart();
        c.press(f.world().input());
        f.Step();
        EXPECT_EQ(f.player()->CurrFloor, 1);
        EXPECT_NEAR(f.player()->transform()->eulerAngles().y, c.facing, 1e-3f);
        EXPECT_EQ(f.PlayCount(SoundType::JumpPlayer), 1);
    }
    // A tap and an arrow in the same frame make two jumps, the tap's first and finished at once.
    for (uint64_t seed = 1; seed < 60; ++seed) {
        StageFixture f({.stage = 4, .seed = seed});
        GameMainManager& m = f.main();
        // Both jumps must land on road for the player to survive them: left from floor 0, then
        // right from floor 1. Seeds with another shape are passed over.
        if (m.FindRoadData(0)->NextLeft != eRoadType::Road || m.FindRoadData(1)->NextRight != eRoadType::Road) continue;
        f.PressStart();
        // The arrow is pressed before the tap on purpose. The final position is the right-hand
        // neighbour of floor 1, which is reached only if the tap's left jump is handled first, so
        // the result does not follow the order of these two calls.
        f.world().input().PressRight();
        f.world().input().PressPointer({10.f, 10.f});
        f.Step();
        EXPECT_EQ(f.PlayCount(SoundType::JumpPlayer), 2);
        EXPECT_EQ(f.player()->CurrFloor, 2);
        // The floor number is already 2 at the start of the second jump, but the transform gets
        // there only when the tween ends, hence the wait before the exact comparison.
        f.RunFor(0.2f);
        EXPECT_EQ(f.player()->transform()->localPosition(), m.FindRoadData(1)->GetNextRightUnitPos());
        return;
    }
    FAIL() << "no seed turning left then right";
}

TEST(PlayerUnit, ASecondTapFinishesTheFirstJumpAndStartsFromItsTarget) {
    StageFixture f({.stage = 4, .seed = 3});
    GameMainManager& m = f.main();
    f.PressStart();
    f.TapRoad();
    // Three frames leave the first jump in the air. The assertion on the tween below guards this:
    // with a longer wait the jump would land by itself and the second tap would have nothing to
    // cut short.
    f.Step(3);
    // The counts are summed over the pool because the test does not depend on which entry a
    // landing picks. The baseline is taken before the second tap so that exactly one new play can
    // be seen.
    const int dust = ResourceManager::Instance()->PooledFxPlayerDustList[0]->playCount() +
                     ResourceManager::Instance()->PooledFxPlayerDustList[1]->playCount() +
                     ResourceManager::Instance()->PooledFxPlayerDustList[2]->playCount();
    ASSERT_TRUE(f.world().tweens().IsTweening(PlayerUnit::kTweenJump));
    f.TapRoad();
    // The first jump landed at once: its tile bounces and a dust effect played.
    EXPECT_TRUE(f.Tile(1)->DctPunchPos->IsTweening());
    int dustNow = 0;
    for (auto& fx : ResourceManager::Instance()->PooledFxPlayerDustList) dustNow += fx->playCount();
    EXPECT_EQ(dustNow, dust + 1);
    EXPECT_EQ(f.player()->CurrFloor, 2);
    f.RunFor(0.2f);
    // The target comes from the record of floor 1, which shows that the second jump was measured
    // from the first one's landing point and not from the spot in the air where the tap came.
    EXPECT_EQ(f.player()->transform()->localPosition(), m.FindRoadData(1)->GetNextFloorUnitPos());
    EXPECT_FALSE(f.Ended());
}

TEST(PlayerUnit, AJumpIntoAnEmptyCellReportsTheJumpThenFalls) {
    for (uint64_t seed = 1; seed < 40; ++seed) {
        StageFixture f({.stage = 4, .seed = seed});
        const RoadFloorData& zero = *f.main().FindRoadData(0);
        // With an obstacle beside floor 0 the wrong tap would end in an explosion, which is a
        // different death, so such seeds are skipped.
        if (zero.HasObstacle()) continue;
        f.PressStart();
        f.TapWrong();
        // The floor goes up and the lock is set as soon as the jump starts, while the run is still
        // open. The outcome is reported only after the landing, which the 0.2 seconds below cover.
        EXPECT_EQ(f.player()->CurrFloor, 1);
        EXPECT_TRUE(f.player()->IsMoveLock);
        EXPECT_FALSE(f.Ended());
        f.RunFor(0.2f);
        ASSERT_TRUE(f.Ended());
        EXPECT_FALSE(f.Outcome().isSuccess);
        EXPECT_EQ(f.PlayCount(SoundType::PlayerFalling), 1);
        EXPECT_EQ(f.main().CamMng()->Target.get(), nullptr);
        // Measured after the run has ended, so the 15 units of drop show that the fall goes on
        // once the outcome is known.
        const float y = f.player()->transform()->localPosition().y;
        f.RunFor(1.f);
        EXPECT_LT(f.player()->transform()->localPosition().y, y - 15.f);
        return;
    }
    FAIL() << "no seed with an empty cell beside floor 0";
}

TEST(PlayerUnit, AJumpIntoAnObstacleExplodesThePlayer) {
    StageFixture f({.stage = 4, .seed = 5});
    GameMainManager& m = f.main();
    // The obstacle belongs to the record of the floor the player jumps from. The player therefore
    // has to reach `blocked` alive and then tap the wrong side there.
    const int blocked = FindFloor(m, 1, [](const RoadFloorData& d) { return d.HasObstacle(); });
    ASSERT_GT(blocked, 0);
    f.PressStart();
    ASSERT_TRUE(f.PlayToFloor(blocked, 20.f));
    ASSERT_FALSE(f.Ended());
    f.TapWrong();
    f.RunFor(0.3f);
    ASSERT_TRUE(f.Ended());
    EXPECT_FALSE(f.Outcome().isSuccess);
    EXPECT_FALSE(f.player()->gameObject()->activeSelf());
    EXPECT_EQ(f.PlayCount(SoundType::PlayerExplosion), 1);
    eng::ParticleSystem* fx = ResourceManager::Instance()->FxExplosion.get();
    EXPECT_TRUE(fx->isPlaying());
    // The player object is inactive by now, but its transform can still be read and gives the
    // place where the effect must be.
    EXPECT_EQ(fx->transform()->position(), f.player()->transform()->position());
}

// ---- chaser ----------------------------------------------------------------------------

TEST(EnemyUnit, HopsEveryIntervalPlusOneFrame) {
    // Equal minimum and maximum leave a random draw no room, so each hop has the same 0.5 second
    // interval.
    const auto asset = WithStage(1, [](auto& s) { s.ENEMY_JUMP_INTERVAL_MIN = s.ENEMY_JUMP_INTERVAL_MAX = 0.5f; });
    // A step of 1/64 is exact in binary, so adding frame times gathers no rounding error: 0.5
    // seconds is exactly 32 frames, and the one extra frame makes the 33 expected below. With 1/60
    // the count could shift by a frame.
    StageFixture f({.stage = 1, .seed = 2, .dt = 1.f / 64.f, .scene = {.stageAsset = &asset}});
    f.PressStart();
    f.TapRoad();
    EnemyUnit* enemy = f.main().Enemy.get();
    const std::vector<int64_t> hops = HopFrames(f, [&] { return enemy->CurrFloor; }, 3.f);
    ASSERT_GE(hops.size(), 5u);
    for (size_t i = 1; i < hops.size(); ++i) {
        EXPECT_EQ(hops[i] - hops[i - 1], 33);
    }
    // Sounds are counted from the start of the fixture, but hops are listed only from after
    // TapRoad, which accounts for the one extra sound.
    EXPECT_EQ(f.PlayCount(SoundType::JumpEnemy), static_cast<int>(hops.size()) + 1);
}

TEST(EnemyUnit, SnowFreezesTheChaserInAnIceBlockUntilTheFreezeTimeIsOver) {
    for (uint64_t seed = 1; seed < 30; ++seed) {
        StageFixture f({.stage = 1, .seed = seed});
        GameMainManager& m = f.main();
        const int snow = FindFloor(m, 1, [](const RoadFloorData& d) { return d.ItemType == eItemType::Snow; });
        // The limit of 40 keeps the climb to the item short enough for the 20 seconds allowed
        // below.
        if (snow < 0 || snow > 40) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        f.PressStart();
        f.TapRoad();
        EnemyUnit* enemy = m.Enemy.get();
        // The road must be extended before Init, because the record of floor snow + 40 is
        // dereferenced there and may not exist yet.
        m.GenerateNextRoadData(false, snow + 80);
        // Standing 40 floors beyond the item, the chaser stays clear of the player during the
        // climb but keeps hopping, so the snow meets a moving unit.
        enemy->Init(*m.FindRoadData(snow + 40));
        enemy->SetLock(false);
        // Stopping one floor short makes the next tap the one that picks up the snow, after the
        // chaser has been checked to be unlocked.
        ASSERT_TRUE(f.PlayToFloor(snow - 1, 20.f));
        ASSERT_FALSE(enemy->IsMoveLock);
        f.TapRoad();
        f.RunUntil([&] { return enemy->IsMoveLock; }, 0.3f);
        ASSERT_TRUE(enemy->IsMoveLock);
        EXPECT_FALSE(f.Tile(snow)->SnowObject()->activeSelf());
        // Frozen now or at the landing of the hop in flight.
        f.RunUntil([&] { return enemy->FreezeBlock() != nullptr; }, 0.2f);
        ASSERT_NE(enemy->FreezeBlock(), nullptr);
        EXPECT_TRUE(enemy->FreezeBlock()->activeSelf());
        EXPECT_EQ(enemy->FreezeBlock()->transform()->localPosition(), m.FindRoadData(enemy->CurrFloor)->GetFreezeBlockPos());
        EXPECT_EQ(f.PlayCount(SoundType::FreezeIn), 1);
        const int frozenAt = enemy->CurrFloor;
        const float freeze = GameDataManager::Instance()->GetBuffAppliedFreezeTime();
        ASSERT_EQ(freeze, 2.f);
        // The pointer is kept because FreezeBlock() returns null after the thaw, while the block
        // object itself stays alive, merely switched off, and is checked below.
        eng::GameObject* block = enemy->FreezeBlock();
        // The two waits bracket the end of the freeze: with 2 seconds, the chaser is still locked
        // about 1.8 seconds in and free again at about 2.2. The margins absorb the time spent
        // reaching the freeze.
        f.RunFor(freeze - 0.2f);
        EXPECT_TRUE(enemy->IsMoveLock);
        EXPECT_EQ(enemy->CurrFloor, frozenAt);
        f.RunFor(0.4f);
        EXPECT_FALSE(enemy->IsMoveLock);
        EXPECT_EQ(enemy->FreezeBlock(), nullptr);
        EXPECT_FALSE(block->activeSelf());
        EXPECT_EQ(f.PlayCount(SoundType::FreezeOut), 1);
        EXPECT_TRUE(ResourceManager::Instance()->UsedFreezeDisappearFxList().size() == 1);
        return;
    }
    FAIL() << "no seed with a snow item before floor 40";
}

// A freeze shorter than the hop it lands on (here none at all) still ends: the chaser is never
// left locked for good.
TEST(EnemyUnit, AFreezeWithoutTimeEndsAtOnce) {
    Vexor53::TableBuffAsset buffs = Vexor53::ShippedTableBuffAsset();
    std::vector<Vexor53::TableBuffJson> rows = buffs.GetDataArray();
    // The first row is the one in force here, which the assertion on GetBuffAppliedFreezeTime
    // below confirms before anything depends on it.
    rows[0].FREEZE_TIME = 0.f;
    buffs.Build(rows);
    StageFixture f({.stage = 1, .seed = 4, .scene = {.buffAsset = &buffs}});
    GameMainManager& m = f.main();
    f.PressStart();
    f.TapRoad();
    EnemyUnit* enemy = m.Enemy.get();
    ASSERT_EQ(GameDataManager::Instance()->GetBuffAppliedFreezeTime(), 0.f);
    for (const bool duringHop : {true, false}) {
        SCOPED_TRACE(duringHop ? "during a hop" : "standing");
        // Comparing with duringHop lets one wait serve both cases: it stops at the first frame
        // with a hop running, or at the first without one.
        ASSERT_TRUE(f.RunUntil([&] { return f.world().tweens().IsTweening(EnemyUnit::kTweenJump) == duringHop; }, 2.f));
        m.OnGainSnow();
        // The lock is set inside OnGainSnow even for a freeze of no length, so the release has to
        // come from a later frame. That is the path this test exercises.
        EXPECT_TRUE(enemy->IsMoveLock);
        ASSERT_TRUE(f.RunUntil([&] { return !enemy->IsMoveLock; }, 0.3f));
        EXPECT_EQ(enemy->FreezeBlock(), nullptr);
    }
}

TEST(EnemyUnit, SnowDuringAHopFreezesAtTheLanding) {
    StageFixture f({.stage = 1, .seed = 4});
    GameMainManager& m = f.main();
    f.PressStart();
    f.TapRoad();
    EnemyUnit* enemy = m.Enemy.get();
    ASSERT_TRUE(f.RunUntil([&] { return f.world().tweens().IsTweening(EnemyUnit::kTweenJump); }, 2.f));
    // CurrFloor already names the landing floor while the hop is in the air, so it can be read now
    // and compared with the block's place later.
    const int target = enemy->CurrFloor;
    m.OnGainSnow();
    // Snow in mid-hop acts in two stages: the lock comes at once, while the block and the sound
    // wait for the landing.
    EXPECT_TRUE(enemy->IsMoveLock);
    EXPECT_EQ(enemy->FreezeBlock(), nullptr);
    EXPECT_EQ(f.PlayCount(SoundType::FreezeIn), 0);
    f.RunFor(0.2f);
    ASSERT_NE(enemy->FreezeBlock(), nullptr);
    EXPECT_EQ(enemy->FreezeBlock()->transform()->localPosition(), m.FindRoadData(target)->GetFreezeBlockPos());
    EXPECT_EQ(f.PlayCount(SoundType::FreezeIn), 1);
}

// ---- sheep -----------------------------------------------------------------------------

TEST(SheepUnit, HopAtTheFixedMinimumPace) {
    // The wide gap between minimum and maximum is what gives the test its force: a drawn interval
    // would spread the hops out, while the minimum gives 0.4 * 64 = 25.6, rounded up to 26 frames,
    // plus one, which is 27.
    const auto asset = WithStage(4, [](auto& s) {
        s.ENEMY_JUMP_INTERVAL_MIN = 0.4f;
        s.ENEMY_JUMP_INTERVAL_MAX = 2.f;
    });
    StageFixture f({.stage = 4, .seed = 2, .dt = 1.f / 64.f, .scene = {.stageAsset = &asset}});
    f.PressStart();
    f.TapRoad();
    // The sheep are sampled one after another in the same world, so each is measured over its own
    // 2 seconds while the others keep moving.
    for (auto& sheep : f.main().SheepList) {
        SheepUnit* s = sheep.get();
        const auto hops = HopFrames(f, [s] { return s->CurrFloor; }, 2.f);
        ASSERT_GE(hops.size(), 3u);
        for (size_t i = 1; i < hops.size(); ++i) {
            EXPECT_EQ(hops[i] - hops[i - 1], 27);
        }
    }
}

// Caught sheep follow the player, the k-th one k floors behind, and hop on each player jump.
TEST(SheepUnit, CaughtSheepQueueBehindThePlayer) {
    StageFixture f({.stage = 16, .seed = 3});
    GameMainManager& m = f.main();
    f.PressStart();
    auto caught = [&] { return m.GetArrestedSheepCount(); };
    f.TapRoad();
    // The condition also plays the game: each call that finds too few sheep lets PerfectFrame act
    // before the next frame. The count is checked first, so no further move is made once the catch
    // has happened.
    ASSERT_TRUE(f.RunUntil([&] {
        if (caught() >= 1) return true;
        f.PerfectFrame();
        return false;
    }, 20.f));
    SheepUnit* first = nullptr;
    for (auto& s : m.SheepList)
        if (s->IsArrested) first = s.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ArrestOrder, 1);
    EXPECT_EQ(first->CurrFloor, f.player()->CurrFloor - 1);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    // Any one of the five catch sounds may be picked, so the sum is checked: one catch, one sound.
    EXPECT_EQ(f.PlayCount(SoundType::SheepCatch1) + f.PlayCount(SoundType::SheepCatch2) + f.PlayCount(SoundType::SheepCatch3) +
                  f.PlayCount(SoundType::SheepCatch4) + f.PlayCount(SoundType::SheepCatch5),
              1);
    ASSERT_TRUE(f.RunUntil([&] {
        if (caught() >= 2) return true;
        f.PerfectFrame();
        return false;
    }, 20.f));
    SheepUnit* second = nullptr;
    for (auto& s : m.SheepList)
        if (s->IsArrested && s.get() != first) second = s.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ArrestOrder, 2);
    // The second sheep needs time to take its place in the queue before its floor is compared.
    f.RunFor(0.3f);
    const int p = f.player()->CurrFloor;
    EXPECT_EQ(first->CurrFloor, p - 1);
    EXPECT_EQ(second->CurrFloor, p - 2);
    f.TapRoad();
    // The queue moves in the same call as the player: with the player now on p + 1, the first
    // sheep is on p and the second on p - 1.
    EXPECT_EQ(first->CurrFloor, p);
    EXPECT_EQ(second->CurrFloor, p - 1);
    // Snow freezes the free sheep ahead only; the queue keeps following.
    m.OnGainSnow();
    EXPECT_EQ(f.PlayCount(SoundType::FreezeIn), 1);
    // Sheep caught by the snow in mid-hop get their block only on landing, so the blocks are
    // compared after a hop's length.
    f.RunFor(0.2f);
    for (auto& s : m.SheepList) {
        EXPECT_EQ(s->IsMoveLock, !s->IsArrested);
        EXPECT_EQ(s->FreezeBlock() != nullptr, !s->IsArrested);
    }
    f.TapRoad();
    EXPECT_EQ(first->CurrFloor, p + 1);
}

// Three sheep caught on floor 2 at once: the third one has no floor behind the player yet and
// waits hidden until the player's next jump, then shows on floor 0.
TEST(SheepUnit, ASheepCaughtTooCloseToTheStartWaitsHidden) {
    StageFixture f({.stage = 16, .seed = 3});
    GameMainManager& m = f.main();
    ASSERT_EQ(m.SheepList.size(), 4u);
    f.PressStart();
    f.TapRoad();
    f.RunFor(0.2f);
    ASSERT_EQ(f.player()->CurrFloor, 1);
    // Three sheep are put on the floor the player reaches next, and the fourth far up the road,
    // where it stays free.
    for (size_t i = 0; i < 4; ++i) m.SheepList[i]->Init(*m.FindRoadData(i < 3 ? 2 : 40));
    // With the player on floor 2, the sheep in order 1, 2 and 3 belong on floors 1, 0 and -1. The
    // last does not exist, so that sheep is hidden. The next jump puts the player on floor 3, and
    // 3 - 3 = 0 gives it a place.
    f.TapRoad();
    f.Step(12);
    ASSERT_EQ(m.GetArrestedSheepCount(), 3);
    SheepUnit* hidden = nullptr;
    for (auto& s : m.SheepList)
        if (s->ArrestOrder == 3) hidden = s.get();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->gameObject()->activeSelf());
    EXPECT_FALSE(f.Ended());
    // A caught sheep waiting hidden on the player's floor takes no snow.
    m.OnGainSnow();
    EXPECT_EQ(hidden->FreezeBlock(), nullptr);
    EXPECT_EQ(hidden->RemainFreezeTime(), 0.f);
    f.TapRoad();
    EXPECT_TRUE(hidden->gameObject()->activeSelf());
    EXPECT_EQ(hidden->CurrFloor, 0);
}

// ---- racers ----------------------------------------------------------------------------

namespace {

// The members are initialised in the order they are declared, so `f` must stay first: `m` refers
// into it, and `a` and `b` are taken from the racer list of `m`. Both racers end up locked, so
// that a test can place them with Init and free just the one it needs.
struct RaceSetup {
    StageFixture f;
    GameMainManager& m;
    RaceUnit* a;
    RaceUnit* b;
    explicit RaceSetup(uint64_t seed)
        : f({.stage = 9, .seed = seed}), m(f.main()), a(m.RacerList[0].get()), b(m.RacerList[1].get()) {
        f.PressStart();
        f.TapRoad();
        f.RunFor(0.3f);
        a->SetLock(true);
        b->SetLock(true);
    }
};

}  // namespace

TEST(RaceUnit, TheRacerAheadIsKnockedBackAndEqualDepthKnocksBothBack) {
    for (const bool rightStep : {true, false}) {
        SCOPED_TRACE(rightStep ? "step forward" : "step left");
        RaceSetup r(7);
        // The side of the step decides the depth. After a right step the racer on floor + 1 is
        // ahead and is the only one knocked back; after a left step the two are level and both
        // are.
        const int floor = FindFloor(r.m, 10, [&](const RoadFloorData& d) {
            return (d.NextRight == eRoadType::Road) == rightStep;
        });
        ASSERT_GT(floor, 0);
        r.a->Init(*r.m.FindRoadData(floor));
        r.b->Init(*r.m.FindRoadData(floor + 1));
        r.a->SetLock(false);
        ASSERT_TRUE(r.f.RunUntil([&] { return r.a->IsKnockback || r.b->IsKnockback; }, 1.f));
        EXPECT_EQ(r.f.PlayCount(SoundType::PlayerKnockback) >= 1, true);
        EXPECT_TRUE(r.b->IsKnockback);
        EXPECT_EQ(r.a->IsKnockback, !rightStep);
        // The floor number does not change while the knock-back is running; it drops by one when
        // it ends.
        EXPECT_EQ(r.b->CurrFloor, floor + 1);
        r.f.Step();
        // Racer `a` is locked again so that it cannot hop on and spoil the floor checked last:
        // floor + 1 if it was left alone, `floor` if it was knocked back too.
        r.a->SetLock(true);
        // When its knock-back ends, the racer stands one floor lower (and hops on at once).
        ASSERT_TRUE(r.f.RunUntil([&] { return !r.b->IsKnockback && !r.a->IsKnockback; }, 1.f));
        EXPECT_EQ(r.b->CurrFloor, floor);
        EXPECT_EQ(r.b->transform()->localPosition(), r.m.FindRoadData(floor)->GetUnitPos());
        EXPECT_EQ(r.a->CurrFloor, rightStep ? floor + 1 : floor);
    }
}

TEST(RaceUnit, ARacerOnFloorOneIsNeverKnockedBack) {
    RaceSetup r(7);
    r.a->Init(*r.m.FindRoadData(0));
    r.b->Init(*r.m.FindRoadData(1));
    // The rule is tried in two ways: first by a direct call, then by freeing a racer on the floor
    // right behind.
    r.b->KnockbackOnRace(false);
    EXPECT_FALSE(r.b->IsKnockback);
    r.a->SetLock(false);
    r.f.RunFor(0.3f);
    EXPECT_FALSE(r.b->IsKnockback);
    EXPECT_EQ(r.b->CurrFloor, 1);
}

TEST(RaceUnit, AKnockedBackRacerDrawsANewPaceAndHopsAtOnce) {
    RaceSetup r(7);
    r.a->Init(*r.m.FindRoadData(20));
    // The other racer is ten floors away, so the knock-back seen here can come only from the
    // direct call.
    r.b->Init(*r.m.FindRoadData(30));
    r.a->SetLock(false);
    r.f.Step();
    r.a->KnockbackOnRace(false);
    ASSERT_TRUE(r.a->IsKnockback);
    // Read after the step, because the racer may already have hopped in that frame.
    const int floor = r.a->CurrFloor;
    ASSERT_TRUE(r.f.RunUntil([&] { return !r.a->IsKnockback; }, 1.f));
    EXPECT_EQ(r.a->CurrFloor, floor - 1);
    EXPECT_GE(r.a->JumpInterval(), r.f.stage().ENEMY_JUMP_INTERVAL_MIN);
    EXPECT_LE(r.a->JumpInterval(), r.f.stage().ENEMY_JUMP_INTERVAL_MAX);
    // A single frame brings the racer back to `floor`, so it does not wait out its new interval
    // before this hop.
    r.f.Step();
    EXPECT_EQ(r.a->CurrFloor, floor);
}

TEST(RaceUnit, ARacerFromBehindKnocksThePlayerBackOneFloor) {
    RaceSetup r(11);
    // Both racers are parked far up the road, so the player meets neither on the climb to p.
    r.a->Init(*r.m.FindRoadData(35));
    r.b->Init(*r.m.FindRoadData(36));
    // The step onto p has to be a right one, so that the player stands ahead of the racer coming
    // from p - 1. Starting at 6 keeps the record of the floor before within the road.
    const int p = FindFloor(r.m, 6, [&](const RoadFloorData& d) {
        const RoadFloorData* before = r.m.FindRoadData(d.Floor - 1);
        return before->NextRight == eRoadType::Road;
    });
    ASSERT_TRUE(r.f.PlayToFloor(p, 10.f));
    // Taken as a baseline, so that the check below counts just the new knock-back.
    const int knocks = r.f.PlayCount(SoundType::PlayerKnockback);
    r.a->Init(*r.m.FindRoadData(p - 1));
    r.a->SetLock(false);
    ASSERT_TRUE(r.f.RunUntil([&] { return r.f.player()->IsKnockback; }, 1.f));
    r.a->SetLock(true);
    PlayerUnit* player = r.f.player();
    EXPECT_TRUE(player->IsMoveLock);
    EXPECT_EQ(player->CurrFloor, p);
    EXPECT_EQ(r.f.PlayCount(SoundType::PlayerKnockback), knocks + 1);
    // The voices are checked while the knock-back may still be running; the further half second
    // below takes it past its end, where the lock is lifted and the floor drops.
    r.f.RunFor(0.4f);
    EXPECT_EQ(r.f.PlayCount(SoundType::VoiceLoser), 1);
    int ouch = 0;
    for (int id = static_cast<int>(SoundType::Ouch1); id <= static_cast<int>(SoundType::Ouch5); ++id)
        ouch += r.f.PlayCount(static_cast<SoundType>(id));
    EXPECT_EQ(ouch, 1);
    r.f.RunFor(0.5f);
    EXPECT_FALSE(player->IsKnockback);
    EXPECT_FALSE(player->IsMoveLock);
    EXPECT_EQ(player->CurrFloor, p - 1);
    EXPECT_EQ(player->transform()->localPosition(), r.m.FindRoadData(p - 1)->GetUnitPos());
}

TEST(RaceUnit, ThePlayerFromBehindKnocksTheRacerBack) {
    RaceSetup r(11);
    r.a->Init(*r.m.FindRoadData(35));
    const int p = FindFloor(r.m, 6, [&](const RoadFloorData& d) {
        return r.m.FindRoadData(d.Floor - 1)->NextRight == eRoadType::Road;
    });
    // The roles are reversed here: the racer waits locked on p, and the player lands on it from p
    // - 1 by a right step.
    r.b->Init(*r.m.FindRoadData(p));
    ASSERT_TRUE(r.f.PlayToFloor(p - 1, 10.f));
    r.f.TapRoad();
    ASSERT_TRUE(r.f.RunUntil([&] { return r.b->IsKnockback; }, 0.3f));
    EXPECT_FALSE(r.f.player()->IsKnockback);
    int cheers = 0;
    for (int id = static_cast<int>(SoundType::PimbleYehoo1); id <= static_cast<int>(SoundType::PimbleYehoo5); ++id)
        cheers += r.f.PlayCount(static_cast<SoundType>(id));
    EXPECT_EQ(cheers, 1);
    EXPECT_EQ(ResourceManager::Instance()->UsedHitRacerFxList().size(), 1u);
    ASSERT_TRUE(r.f.RunUntil([&] { return !r.b->IsKnockback; }, 1.f));
    EXPECT_EQ(r.b->CurrFloor, p - 1);
}

// ---- thunder ---------------------------------------------------------------------------

TEST(Thunder, StrikesKillOnElectrifiedFloorsOnlyAndTheCycleNeverStops) {
    StageFixture f({.stage = 15, .seed = 6});
    GameMainManager& m = f.main();
    const float interval = f.stage().ELEC_INTERVAL_TIME;
    ASSERT_EQ(interval, 4.f);
    // In the lobby the cycle runs: the level climbs from 10 towards 500 and strikes come.
    EXPECT_NEAR(m.FxElecLoopValue(), 10.f, 0.01f);
    // Halfway through the interval the level is 10 + 490 / 2 = 255, which shows an even climb. The
    // frame left out here is made up by the extra 0.05 seconds of the next run, which carries the
    // time just past the strike.
    f.RunFor(interval / 2 - f.dt());
    EXPECT_NEAR(m.FxElecLoopValue(), 255.f, 1.f);
    f.RunFor(interval / 2 + 0.05f);
    EXPECT_EQ(f.PlayCount(SoundType::ElectricOnce), 1);
    EXPECT_NEAR(m.RemainThunderTime(), interval, 0.1f);
    // Ready on floor 0, which is safe: the strike passes.
    f.PressStart();
    ASSERT_FALSE(m.FindRoadData(0)->IsElecRoad);
    f.RunFor(interval);
    EXPECT_EQ(f.PlayCount(SoundType::ElectricOnce), 2);
    EXPECT_FALSE(f.Ended());
    // An electrified floor at the strike ends the run.
    const int elec = FindFloor(m, 1, [](const RoadFloorData& d) { return d.IsElecRoad; });
    // The climb has to fit between two strikes. The final count of 3 confirms it: two strikes came
    // before, and the third is the one that kills.
    ASSERT_TRUE(f.PlayToFloor(elec, 5.f));
    ASSERT_FALSE(f.Ended());
    // The next strike is at most one interval away, wherever in the cycle the player arrives; the
    // 0.1 is slack for frame steps.
    ASSERT_TRUE(f.RunUntil([&] { return f.Ended(); }, interval + 0.1f));
    EXPECT_FALSE(f.Outcome().isSuccess);
    EXPECT_FALSE(f.player()->gameObject()->activeSelf());
    EXPECT_EQ(f.PlayCount(SoundType::PlayerExplosion), 1);
    EXPECT_EQ(f.PlayCount(SoundType::ElectricOnce), 3);
}

TEST(PlayerUnit, ABoughtCharacterGreetsFromTheLobby) {
    StageFixture f({.stage = 1, .seed = 1});
    PlayerUnit* player = f.player();
    ASSERT_NE(player, nullptr);
    auto* animator = player->GetComponentInChildren<eng::Animator>(true);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->currentState(), "Idle");
    GameDataManager::Instance()->OnPurchaseCharacter(4);  // an advert-priced character: no gold needed
    // No frame is stepped after the purchase, so the greeting has to start within the call itself.
    EXPECT_EQ(animator->currentState(), "hello");
}
