// Road generation over every shipped stage and many seeds: the floor records as the stage
// build and the road window updates produce them.
#include <gtest/gtest.h>

#include <set>

#include "data/TableAssets.h"
#include "platform/Random.h"
#include "stage/EnemyUnit.h"
#include "stage/GameConfig.h"
#include "stage/ObstacleUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"
#include "tests/support/StageFixture.h"

namespace {

// Frames for dropped tiles to fall away and return to their pool.
constexpr int kFramesToSettle = static_cast<int>(GameConfig::RoadDisappearDuration * 60.f) + 2;

int ShippedStageCount() { return static_cast<int>(Vexor53::ShippedTableStageAsset().GetDataArray().size()); }

bool IsGoalMode(eStageMode m) {
    return m == eStageMode::Race || m == eStageMode::Electric || m == eStageMode::GoldBonus;
}

// Runs the road window update for jump targets 1, 2, ... up to `lastDest`, as the units'
// jumps would, and checks that beyond the goal at most one floor is added per update.
void ExtendRoad(StageFixture& f, int lastDest) {
    GameMainManager& m = f.main();
    const int goal = f.stage().GOAL_FLOOR;
    for (int dest = 1; dest <= lastDest; ++dest) {
        const int before = m.LastRoadDataFloor;
        m.OnJumpUnit(dest, false);
        if (IsGoalMode(f.mode()) && before >= goal) {
            ASSERT_LE(m.LastRoadDataFloor - before, 1) << "dest " << dest;
        }
    }
}

void CheckFloors(StageFixture& f) {
    GameMainManager& m = f.main();
    const Vexor53::TableStage& s = f.stage();
    const eStageMode mode = f.mode();
    const int last = m.LastRoadDataFloor;
    ASSERT_GE(last, 0);
    ASSERT_EQ(m.CurrRoadDataDict.Count(), last + 1);
    int lastSnow = -1;
    int lastSafe = -1;
    int elecSince = 0;
    for (int floor = 0; floor <= last; ++floor) {
        SCOPED_TRACE("floor " + std::to_string(floor));
        const RoadFloorData* d = m.FindRoadData(floor);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Floor, floor);
        // Exactly one side is the road, the other is empty or blocked.
        const bool leftRoad = d->NextLeft == eRoadType::Road, rightRoad = d->NextRight == eRoadType::Road;
        EXPECT_NE(leftRoad, rightRoad);
        if (floor == 0) {
            EXPECT_EQ(d->RoadPos, glm::vec3(0.f));
        }
        if (floor > 0) {
            EXPECT_EQ(d->RoadPos, m.FindRoadData(floor - 1)->GetNextFloorPos());
        }

        // Items.
        if (d->ItemType == eItemType::Snow) {
            EXPECT_TRUE(mode == eStageMode::Chaser || mode == eStageMode::Shepherd);
            EXPECT_GE(floor, s.ITEM_DROP_INTERVAL);
            if (lastSnow >= 0) {
                EXPECT_GT(floor - lastSnow, s.ITEM_DROP_INTERVAL);
            }
            lastSnow = floor;
        }
        if (d->ItemType == eItemType::Coin) {
            EXPECT_TRUE(mode == eStageMode::Chaser || mode == eStageMode::Electric || mode == eStageMode::GoldBonus);
            if (mode != eStageMode::GoldBonus) {
                EXPECT_GE(floor, 10);
            }
        }
        if (mode == eStageMode::GoldBonus) {
            EXPECT_EQ(d->ItemType == eItemType::Coin, floor >= 1 && floor < s.GOAL_FLOOR);
        }
        if (IsGoalMode(mode) && floor >= s.GOAL_FLOOR) {
            EXPECT_EQ(d->ItemType, eItemType::None);
        }

        // Electrified runs lie between safe floors and last ELEC_DIST_FLOOR_MIN to _MAX floors.
        if (mode != eStageMode::Electric) {
            EXPECT_FALSE(d->IsElecRoad);
            continue;
        }
        if (floor == 0 || floor == s.GOAL_FLOOR) {
            EXPECT_FALSE(d->IsElecRoad);
        }
        // The goal floor is safe but does not end a run: the run counter goes on past it.
        if (d->IsElecRoad) {
            ++elecSince;
            continue;
        }
        if (floor == s.GOAL_FLOOR) continue;
        if (lastSafe >= 0) {
            EXPECT_LE(elecSince, s.ELEC_DIST_FLOOR_MAX);
            if (!(lastSafe < s.GOAL_FLOOR && floor > s.GOAL_FLOOR)) {
                EXPECT_GE(elecSince, s.ELEC_DIST_FLOOR_MIN);
            }
        }
        elecSince = 0;
        lastSafe = floor;
    }
}

}  // namespace

TEST(RoadGeneration, EveryShippedStageAndSeedKeepsTheFloorRules) {
    for (int stage = 1; stage <= ShippedStageCount(); ++stage) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " seed " + std::to_string(seed));
            StageFixture f({.stage = stage, .seed = seed});
            const Vexor53::TableStage& s = f.stage();
            GameMainManager& m = f.main();
            // The stage build generates up to its target and stops exactly at the goal.
            if (IsGoalMode(f.mode())) {
                EXPECT_EQ(m.LastRoadDataFloor, std::min(100, s.GOAL_FLOOR));
            } else if (f.mode() == eStageMode::Shepherd) {
                EXPECT_GE(m.LastRoadDataFloor,
                          std::max(100, s.ENEMY_START_FLOOR + s.DIST_FLOOR_ENEMIES * s.ENEMY_COUNT + 50));
            } else {
                EXPECT_GE(m.LastRoadDataFloor, 100);
                EXPECT_EQ(m.FindRoadData(100)->ItemType, eItemType::None);
            }
            ExtendRoad(f, 140);
            CheckFloors(f);
        }
    }
}

TEST(RoadGeneration, SameSeedSameRoadOtherSeedOtherRoad) {
    auto road = [](uint64_t seed) {
        StageFixture f({.stage = 15, .seed = seed});
        ExtendRoad(f, 60);
        std::string text;
        for (int floor = 0; floor <= f.main().LastRoadDataFloor; ++floor) {
            const RoadFloorData* d = f.main().FindRoadData(floor);
            text += d->NextLeft == eRoadType::Road ? 'L' : 'R';
            text += static_cast<char>('0' + static_cast<int>(d->NextLeft) + 3 * static_cast<int>(d->NextRight));
            text += static_cast<char>('0' + static_cast<int>(d->ItemType));
            text += d->IsElecRoad ? 'e' : '.';
        }
        return text;
    };
    EXPECT_EQ(road(21), road(21));
    EXPECT_NE(road(21), road(22));
}

// The first floors of a stage, replayed from the world's seed with the draws in their binding
// order: pattern length and letters, then per floor the item draws, the electric run draw and
// the side draw. The stage build draws nothing before the road.
TEST(RoadGeneration, FirstBatchesFollowTheOrderOfDraws) {
    struct Case {
        int stage;
        uint64_t seed;
    };
    for (const Case c : {Case{1, 4}, Case{1, 9}, Case{15, 4}, Case{15, 13}, Case{6, 2}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " seed " + std::to_string(c.seed));
        StageFixture f({.stage = c.stage, .seed = c.seed});
        const Vexor53::TableStage& s = f.stage();
        const eStageMode mode = f.mode();
        eng::Random r(c.seed);
        int floor = -1;
        int snowLock = s.ITEM_DROP_INTERVAL;
        int elecFree = 0;
        // Floors up to 10 come from random patterns only (no stored-pattern draw yet).
        while (floor < 10) {
            const int n = r.Range(1, 5);
            std::string pattern;
            for (int i = 0; i < n; ++i) pattern += r.Value() < 0.5f ? 'R' : 'L';
            for (int i = 0; i < n; ++i) {
                ++floor;
                const bool right = pattern[static_cast<size_t>(i)] == 'R';
                const bool turns = i + 1 < n && (pattern[static_cast<size_t>(i) + 1] == 'R') != right;
                const float chance = turns ? GameConfig::ObstacleGenChanceWithCurve : GameConfig::ObstacleGenChanceWithoutCurve;
                eItemType item = eItemType::None;
                if (mode == eStageMode::Chaser || mode == eStageMode::Shepherd) {
                    if (snowLock > 0) {
                        --snowLock;
                    } else if (r.Value() < s.ITEM_DROP_RATE) {
                        item = eItemType::Snow;
                        snowLock = s.ITEM_DROP_INTERVAL;
                    }
                }
                if (item == eItemType::None && (mode == eStageMode::Chaser || mode == eStageMode::Electric) &&
                    floor >= 10 && r.Value() < s.COIN_CHANCE)
                    item = eItemType::Coin;
                if (mode == eStageMode::GoldBonus && floor >= 1) item = eItemType::Coin;
                bool elec = false;
                if (mode == eStageMode::Electric && floor != s.GOAL_FLOOR) {
                    if (elecFree >= 1) {
                        elec = true;
                        --elecFree;
                    } else {
                        elecFree = r.Range(s.ELEC_DIST_FLOOR_MIN, s.ELEC_DIST_FLOOR_MAX + 1);
                    }
                }
                const bool blocked = r.Value() < chance;
                const RoadFloorData* d = f.main().FindRoadData(floor);
                ASSERT_NE(d, nullptr);
                SCOPED_TRACE("floor " + std::to_string(floor));
                EXPECT_EQ(d->NextRight == eRoadType::Road, right);
                EXPECT_EQ(d->HasObstacle(), blocked);
                EXPECT_EQ(d->ItemType, item);
                EXPECT_EQ(d->IsElecRoad, elec);
            }
        }
    }
}

TEST(RoadGeneration, ElectricRunsOfFixedLengthAndTheWiderBand) {
    // A copy of the first Electric stage with runs of exactly two electrified floors.
    Vexor53::TableStageAsset asset = Vexor53::ShippedTableStageAsset();
    std::vector<Vexor53::TableStageJson> rows = asset.GetDataArray();
    rows[14].ELEC_DIST_FLOOR_MIN = 2;
    rows[14].ELEC_DIST_FLOOR_MAX = 2;
    asset.Build(rows);
    StageFixture f({.stage = 15, .seed = 8, .scene = {.stageAsset = &asset}});
    GameMainManager& m = f.main();
    for (int floor = 0; floor < m.FindRoadData(0)->Floor + 30; ++floor)
        EXPECT_EQ(m.FindRoadData(floor)->IsElecRoad, floor % 3 != 0) << floor;
    EXPECT_EQ(m.GetUpperFloorCount(), 9);
    EXPECT_EQ(m.LastRoadDataFloor, 30);
    // Later updates add floors 31, 32, ... one at a time, without items.
    for (int dest = 21; dest <= 24; ++dest) {
        m.OnJumpUnit(dest, false);
        EXPECT_EQ(m.LastRoadDataFloor, 30 + dest - 20);
        EXPECT_EQ(m.FindRoadData(m.LastRoadDataFloor)->ItemType, eItemType::None);
    }
}

// The floors shown as tiles at lobby entry are exactly the units' bands, and obstacles stand
// beside exactly the band floors whose previous floor holds one.
TEST(RoadGeneration, OnlyTheUnitsBandsExistAsTiles) {
    for (int stage : {1, 4, 9, 15, 6, 33}) {
        for (uint64_t seed : {2u, 5u}) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " seed " + std::to_string(seed));
            StageFixture f({.stage = stage, .seed = seed});
            GameMainManager& m = f.main();
            std::vector<int> unitFloors{f.player()->CurrFloor};
            if (m.Enemy) unitFloors.push_back(m.Enemy->CurrFloor);
            for (auto& sheep : m.SheepList) unitFloors.push_back(sheep->CurrFloor);
            for (auto& racer : m.RacerList) unitFloors.push_back(racer->CurrFloor);
            const int upper = f.mode() == eStageMode::Electric ? std::max(9, f.stage().ELEC_DIST_FLOOR_MAX + 1) : 5;
            std::set<int> band;
            for (int u : unitFloors)
                for (int i = std::max(0, u - 4); i <= u + upper; ++i) band.insert(i);
            const std::vector<int>& shown = m.CurrRoadUnitDict.Floors();
            EXPECT_EQ(std::set<int>(shown.begin(), shown.end()), band);
            std::set<int> blocked;
            for (int floor : band)
                if (const RoadFloorData* before = m.FindRoadData(floor - 1); before && before->HasObstacle())
                    blocked.insert(floor);
            const std::vector<int>& obstacles = m.CurrObstacleUnitDict.Floors();
            EXPECT_EQ(std::set<int>(obstacles.begin(), obstacles.end()), blocked);
            for (int floor : blocked) {
                const RoadFloorData* before = m.FindRoadData(floor - 1);
                ObstacleUnit* obstacle = m.CurrObstacleUnitDict.Find(floor)->get();
                EXPECT_EQ(obstacle->transform()->localPosition(), before->GetNextObstaclePos());
                const glm::vec3 euler = obstacle->transform()->localEulerAngles();
                EXPECT_NEAR(euler.y, before->NextRight == eRoadType::Obstacle ? 0.f : 270.f, 1e-3f);
            }
            // Shown at once, without the drop-in.
            for (int floor : shown)
                EXPECT_EQ(f.Tile(floor)->transform()->localPosition(), m.FindRoadData(floor)->RoadPos);
        }
    }
}

// Units put far up the road (as tools and benchmarks place them) take their bands along:
// each time they are moved, every floor shown below all the bands (but the one just below)
// drops at once, and the bands are shown.
TEST(RoadGeneration, UnitsPlacedFarUpLeaveNoFloorsBehind) {
    StageFixture f({.stage = 1, .seed = 4});
    GameMainManager& m = f.main();
    f.PressStart();
    f.TapRoad();
    for (int at : {150, 400, 410}) {
        SCOPED_TRACE("placed at " + std::to_string(at));
        m.GenerateNextRoadData(false, at + 200);
        m.Enemy->Init(*m.FindRoadData(at + 100));
        m.Enemy->SetLock(true);
        f.player()->Init(*m.FindRoadData(at));
        m.OnJumpUnit(at, false);
        std::set<int> band;
        for (int unit : {at, at + 100})
            for (int i = std::max({0, unit - 4, m.DeadlineFloor}); i <= unit + 5; ++i) band.insert(i);
        const std::vector<int>& shown = m.CurrRoadUnitDict.Floors();
        const std::set<int> tiles(shown.begin(), shown.end());
        for (int floor : band) EXPECT_TRUE(tiles.count(floor)) << floor;
        EXPECT_GE(*tiles.begin(), *band.begin() - 1);
        for (int floor : m.CurrObstacleUnitDict.Floors()) EXPECT_GE(floor, *band.begin() - 1);
        f.Step(kFramesToSettle);
    }
}

// While a whole stage is played, the tiles stay bounded by the bands whatever the floor.
TEST(RoadGeneration, TilesStayBoundedDuringPlay) {
    StageFixture f({.stage = 6, .seed = 3});
    f.PressStart();
    int most = 0;
    while (!f.Ended() && f.world().time().time < 60.0) {
        f.PerfectFrame();
        most = std::max(most, f.main().CurrRoadUnitDict.Count());
        for (int floor : f.main().CurrRoadUnitDict.Floors()) {
            ASSERT_GE(floor, f.main().DeadlineFloor);
        }
    }
    ASSERT_TRUE(f.Ended());
    EXPECT_GE(f.player()->CurrFloor, 50);
    EXPECT_LE(most, 4 + 5 + 1 + 2);
}
