// Tiles, obstacles, pickups and the electric effect as the stage controller drives them.
#include <gtest/gtest.h>

#include "data/GameDataManager.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenPunchPosition.h"
#include "library/VexorTweenPunchScale.h"
#include "library/VexorTweenScale.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenManager.h"
#include "presentation/ResourceManager.h"
#include "stage/FxElectric.h"
#include "stage/ObstacleUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RoadUnit.h"
#include "tests/support/StageFixture.h"

namespace {

// A tile of the pool set up for a floor as the road window does it.
RoadUnit* ShowTile(StageFixture& f, const RoadFloorData& data, bool tween, bool goal = false) {
    // The tile is taken from the pool by hand and is not entered in CurrRoadUnitDict, so the stage
    // controller does not strike or drop it. It stays in use until the test calls Release or
    // Disappear. It gets its parent before Init, which places it in that parent's local space.
    RoadUnit* tile = ResourceManager::Instance()->GetPooledRoadUnit();
    tile->transform()->SetParent(f.main().TransRoadParent.get(), false);
    tile->Init(data, tween, goal);
    return tile;
}

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// ignored. For unit quaternions the limit of 0.9999 allows a difference of roughly 1.6 degrees.
bool SameRotation(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

}  // namespace

// Checks the order of the two motions: the root first drops onto the floor position, and the idle
// tween starts only once it has landed.
TEST(RoadUnit, DropsInFromTenUnitsAboveThenStartsItsIdleMotion) {
    // Steps of 0.025 s split the 0.15 s drop into six whole frames, so three steps are exactly
    // half of it. Another dt would shift the positions expected below.
    StageFixture f({.stage = 4, .seed = 1, .dt = 0.025f});
    // This is a copy, so moving it 50 units away leaves the stage's own floor 3 as it was.
    RoadFloorData data = *f.main().FindRoadData(3);
    data.RoadPos += glm::vec3(0.f, 0.f, 50.f);
    RoadUnit* tile = ShowTile(f, data, true);
    EXPECT_EQ(tile->transform()->localPosition(), data.RoadPos + glm::vec3(0.f, 10.f, 0.f));
    EXPECT_FALSE(tile->DctRoadPos->IsTweening());
    f.Step(3);  // half of the 0.15 s drop
    // OutQuad has covered 0.75 of the way at half time, so the tile should hang 10 * (1 - 0.75) =
    // 2.5 units above its floor.
    EXPECT_NEAR(tile->transform()->localPosition().y - data.RoadPos.y, 10.f * (1.f - eng::EaseValue(eng::Ease::OutQuad, 0.5f)),
                1e-4f);
    EXPECT_FALSE(tile->DctRoadPos->IsTweening());
    f.Step(3);
    EXPECT_EQ(tile->transform()->localPosition(), data.RoadPos);
    EXPECT_TRUE(tile->DctRoadPos->IsTweening());

    // Without the drop the tile is in place and idles at once.
    RoadUnit* still = ShowTile(f, data, false);
    EXPECT_EQ(still->transform()->localPosition(), data.RoadPos);
    EXPECT_TRUE(still->DctRoadPos->IsTweening());
}

// Disappear has to end a running drop before the fall starts; otherwise two tweens would move the
// same root.
TEST(RoadUnit, DisappearingDuringTheDropCancelsItAndFallsBackToThePool) {
    StageFixture f({.stage = 4, .seed = 1, .dt = 0.025f});
    RoadFloorData data = *f.main().FindRoadData(3);
    RoadUnit* tile = ShowTile(f, data, true);
    f.Step(2);
    tile->Disappear();
    // Disappear puts the tile on its floor position at once, so the fall starts from there and not
    // from the height the drop had reached.
    EXPECT_EQ(tile->transform()->localPosition(), data.RoadPos);
    f.Step(10);
    // The drop had four frames left when it was cancelled. Ten frames later its landing would have
    // passed, so an idle motion running now would mean that its completion still fired.
    EXPECT_FALSE(tile->DctRoadPos->IsTweening());
    f.Step(10);
    // The fall covers 10 units in the 20 frames, or 0.5 s, since Disappear. Afterwards the tile is
    // inactive, keeps its last position and is gone from the used list.
    EXPECT_EQ(tile->transform()->localPosition(), data.RoadPos - glm::vec3(0.f, 10.f, 0.f));
    EXPECT_FALSE(tile->gameObject()->activeSelf());
    for (const auto& used : ResourceManager::Instance()->UsedRoadUnitList()) {
        EXPECT_NE(used.get(), tile);
    }
    // The next tile asked for is this one: the first free one in creation order.
    const auto& pooled = ResourceManager::Instance()->PooledRoadUnitList();
    // Walks the pool in creation order and stops at the first tile that is not in the used list.
    // With tiles A, B, C and only A and C in use, this gives B.
    RoadUnit* firstFree = nullptr;
    for (const auto& t : pooled) {
        bool used = false;
        for (const auto& u : ResourceManager::Instance()->UsedRoadUnitList()) used = used || u.get() == t.get();
        if (!used) {
            firstFree = t.get();
            break;
        }
    }
    EXPECT_EQ(firstFree, tile);
    // This call takes the tile out of the free ones again, so it must come after the search above.
    EXPECT_EQ(ResourceManager::Instance()->GetPooledRoadUnit(), tile);
}

// Each case sets the floor's item, checks which pickup is active, then shrinks it with HideItem
// and grows it back with AppearItem. At 0.05 s a frame, the six steps give each scaling 0.3 s to
// finish.
TEST(RoadUnit, ShowsItsFloorsPickupAndGrowsOrShrinksIt) {
    StageFixture f({.stage = 4, .seed = 1, .dt = 0.05f});
    RoadFloorData data = *f.main().FindRoadData(3);
    // full is the scale the pickup must have again after AppearItem; the case without an item
    // never reads it.
    struct Case {
        eItemType item;
        bool coin, snow;
        glm::vec3 full;
    };
    for (const Case c : {Case{eItemType::Coin, true, false, RoadUnit::kCoinScale},
                         Case{eItemType::Snow, false, true, RoadUnit::kSnowScale},
                         Case{eItemType::None, false, false, glm::vec3(0.f)}}) {
        SCOPED_TRACE(static_cast<int>(c.item));
        // The same copied floor serves all three cases, with only its item type replaced.
        data.ItemType = c.item;
        RoadUnit* tile = ShowTile(f, data, false);
        EXPECT_EQ(tile->CoinObject()->activeSelf(), c.coin);
        EXPECT_EQ(tile->SnowObject()->activeSelf(), c.snow);
        // Without an item the inactive snow object is watched instead, to show that HideItem
        // leaves an unused pickup's scale alone.
        eng::GameObject* item = c.coin ? tile->CoinObject() : tile->SnowObject();
        if (c.coin) {
            EXPECT_EQ(item->transform()->localScale(), RoadUnit::kCoinScale);
        }
        const glm::vec3 before = item->transform()->localScale();
        tile->HideItem();
        f.Step(6);
        if (c.item == eItemType::None) {
            EXPECT_EQ(item->transform()->localScale(), before);
        } else {
            EXPECT_EQ(item->transform()->localScale(), glm::vec3(0.f));
            tile->AppearItem();
            f.Step(6);
            EXPECT_EQ(item->transform()->localScale(), c.full);
        }
        // Gives the tile back before the next case. The pool hands out the first free tile, so the
        // next case can get this very one, and Init must then set both pickups anew.
        tile->Release();
    }
}

// Tests the goal line twice: on tiles set up by hand with the goal flag, then on the tiles the
// stage controller shows during play.
TEST(RoadUnit, TheGoalLineShowsOnTheGoalTileFacingTheLastStep) {
    StageFixture f({.stage = 6, .seed = 3});
    GameMainManager& m = f.main();
    const int goal = f.stage().GOAL_FLOOR;
    for (int floor : {goal, goal - 3}) {
        RoadUnit* tile = ShowTile(f, *m.FindRoadData(floor), false, floor == goal);
        ASSERT_NE(tile->GoGoalLine.get(), nullptr);
        EXPECT_EQ(tile->GoGoalLine->activeSelf(), floor == goal);
        EXPECT_EQ(tile->IsGoalRoad(), floor == goal);
        if (floor == goal) {
            // The side of the last step is stored on the floor before the goal, so the line's
            // direction comes from goal - 1. A left step turns the line to 90 degrees about y, a
            // right step leaves it at 0.
            const bool left = m.FindRoadData(goal - 1)->NextLeft == eRoadType::Road;
            EXPECT_TRUE(SameRotation(tile->GoGoalLine->transform()->localRotation(),
                                     eng::EulerToQuat(left ? glm::vec3(-90.f, 90.f, 0.f) : glm::vec3(-90.f, 0.f, 0.f))));
        }
    }
    // Played up to it, the goal tile carries its line, also when the road beyond the goal has
    // already grown so far that the update showing it generates nothing.
    for (int i = 0; i < 20; ++i) m.GenerateNextRoadData(true, goal);
    // Each call above adds one floor beyond the goal, so twenty calls end at goal + 20. The rest
    // relies on this lead: showing the goal tile must then not depend on generating its floor in
    // the same update.
    ASSERT_EQ(m.LastRoadDataFloor, goal + 20);
    f.PressStart();
    // The band of shown tiles reaches five floors ahead of the player in this mode, so a player on
    // goal - 5 is just near enough for the goal tile to exist.
    ASSERT_TRUE(f.PlayToFloor(goal - 5, 20.f));
    ASSERT_NE(f.Tile(goal), nullptr);
    EXPECT_TRUE(f.Tile(goal)->IsGoalRoad());
    EXPECT_TRUE(f.Tile(goal)->GoGoalLine->activeSelf());
    EXPECT_FALSE(f.Tile(goal - 1)->GoGoalLine->activeSelf());
}

// A landing punches the block's position and scale, and both must come back exactly to where they
// rested.
TEST(RoadUnit, ALandingBouncesTheTile) {
    StageFixture f({.stage = 4, .seed = 1});
    RoadUnit* tile = f.Tile(2);
    VexorTweenPunchPosition* punch = tile->DctPunchPos.get();
    ASSERT_NE(punch, nullptr);
    EXPECT_FALSE(punch->IsTweening());
    tile->OnTrampled();
    // StartPosition is the rest position the punch returns to; on a tile at rest it equals the
    // current position.
    EXPECT_EQ(punch->StartPosition, punch->transform()->localPosition());
    EXPECT_TRUE(punch->IsTweening());
    EXPECT_TRUE(tile->DctPunchScale->IsTweening());
    f.RunFor(1.f);
    EXPECT_EQ(punch->transform()->localPosition(), punch->StartPosition);
    EXPECT_EQ(tile->DctPunchScale->transform()->localScale(), glm::vec3(1.f));

    // Units landing one after another mid-bounce leave the block where it rested.
    const glm::vec3 rest = punch->transform()->localPosition();
    // A landing that took the displaced position of a running bounce as its new start would shift
    // the block a little each time. Three landings, four frames apart, would let that shift add
    // up.
    for (int landing = 0; landing < 3; ++landing) {
        tile->OnTrampled();
        f.Step(4);
        // Makes sure the next landing really interrupts a bounce; with the block already at rest,
        // the final comparison would prove nothing.
        ASSERT_NE(punch->transform()->localPosition(), rest) << "mid-bounce";
    }
    f.RunFor(1.f);
    EXPECT_EQ(punch->transform()->localPosition(), rest);
}

// An electrified tile warns in the last second before each strike and strikes with it; a tile
// reused for a safe floor carries nothing.
TEST(FxElectric, WarnsInTheLastSecondAndStrikesWithTheThunder) {
    StageFixture f({.stage = 15, .seed = 6});
    GameMainManager& m = f.main();
    const float interval = f.stage().ELEC_INTERVAL_TIME;
    int elecFloor = -1, safeFloor = -1;
    // The conditional picks which variable receives the floor, and the loop ends once both kinds
    // are found. If floors 1 and 2 are electrified and 3 is safe, it ends with elecFloor 2 and
    // safeFloor 3.
    for (int floor = 1; floor < 30 && (elecFloor < 0 || safeFloor < 0); ++floor)
        (m.FindRoadData(floor)->IsElecRoad ? elecFloor : safeFloor) = floor;
    RoadFloorData elec = *m.FindRoadData(elecFloor);
    elec.RoadPos.z += 60.f;

    // This tile is set up before the last second and must change to warning as time passes. The
    // later one is set up inside that second and must warn straight from Init, without a frame in
    // between.
    RoadUnit* early = ShowTile(f, elec, false);
    ASSERT_NE(early->Electric(), nullptr);
    EXPECT_FALSE(early->Electric()->IsWarning());
    EXPECT_EQ(early->Electric()->transform()->parent(), early->transform());
    ASSERT_TRUE(f.RunUntil([&] { return m.RemainThunderTime() < 0.9f; }, interval));
    EXPECT_TRUE(early->Electric()->IsWarning());
    RoadUnit* late = ShowTile(f, elec, false);
    EXPECT_TRUE(late->Electric()->IsWarning());
    // The crackle follows the stage's electric level.
    EXPECT_NEAR(early->Electric()->FxElecLoop->emissionRate, m.FxElecLoopValue(), 5.f);
    // Matching the stage's value alone would also hold with both near zero, so the rate needs a
    // lower bound of its own.
    EXPECT_GT(early->Electric()->FxElecLoop->emissionRate, 400.f);

    // Only shown tiles hear the strike; these two were set up by hand, so strike them as the
    // stage controller strikes its tiles.
    const int strikes = f.PlayCount(SoundType::ElectricOnce);
    // The strike is recognised by its sound: the count taken before goes up in the frame of the
    // thunder.
    ASSERT_TRUE(f.RunUntil([&] { return f.PlayCount(SoundType::ElectricOnce) > strikes; }, 1.f));
    int struck = 0;
    for (int floor : m.CurrRoadUnitDict.Floors())
        if (RoadUnit* tile = f.Tile(floor); tile && tile->Electric()) {
            // The strike ends the warning and plays the explosion on the tiles in the controller's
            // dictionary; tiles on safe floors have no electric effect and are passed over.
            EXPECT_FALSE(tile->Electric()->IsWarning());
            EXPECT_TRUE(tile->Electric()->FxExplosion->isPlaying());
            ++struck;
        }
    // Without a struck tile the loop would have checked nothing.
    EXPECT_GT(struck, 0);
    // The tile set up by hand is still warning, which shows that the strike arrives through the
    // controller's tiles and not through the effect's own timing.
    EXPECT_TRUE(early->Electric()->IsWarning());
    early->OnThunder();
    EXPECT_FALSE(early->Electric()->IsWarning());
    EXPECT_TRUE(early->Electric()->FxExplosion->isPlaying());
    // About 1.2 s remain before the next strike after this run, so the warning must still be off.
    // Another 0.4 s leaves about 0.8 s, inside the last second, and it must be on again.
    f.RunFor(interval - 1.2f);
    EXPECT_FALSE(early->Electric()->IsWarning());
    f.RunFor(0.4f);
    EXPECT_TRUE(early->Electric()->IsWarning());

    // The pointer is kept before Release, because the tile gives up its effect there and could no
    // longer lead to it.
    FxElectric* fx = early->Electric();
    early->Release();
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    // The effect must leave the tile's hierarchy; if it stayed a child, it would travel along when
    // the tile is reused for another floor.
    EXPECT_EQ(fx->transform()->parent(), nullptr);
    RoadUnit* reused = ShowTile(f, *m.FindRoadData(safeFloor), false);
    EXPECT_EQ(reused, early);
    EXPECT_EQ(reused->Electric(), nullptr);
    // A tile without an electric effect must accept the thunder call. There is no value to
    // compare; the test passes by getting through it.
    reused->OnThunder();
}

// The strike reads in the world: while a floor only warns no bolt stands on it; the frame
// after the thunder every live floor shown has its bolt, reaching from the floor high into the
// sky, and soon after the strike none is left.
TEST(FxElectric, AStrikeShowsABoltFromTheSkyOnEveryLiveFloorAndOnlyThen) {
    StageFixture f({.stage = 15, .seed = 6});
    GameMainManager& m = f.main();
    // The bolt is a child of the explosion effect, found by the name "Bolt"; renaming that child
    // makes this return null.
    const auto boltOf = [](RoadUnit* tile) -> eng::GameObject* {
        eng::Transform* bolt = tile->Electric()->FxExplosion->transform()->Find("Bolt");
        return bolt ? bolt->gameObject() : nullptr;
    };
    // Collected anew at each call, so every check sees the tiles shown at that moment and not a
    // list from before the last steps.
    const auto liveTiles = [&] {
        std::vector<RoadUnit*> tiles;
        for (int floor : m.CurrRoadUnitDict.Floors())
            if (RoadUnit* tile = f.Tile(floor); tile && tile->Electric()) tiles.push_back(tile);
        return tiles;
    };
    ASSERT_TRUE(f.RunUntil([&] { return m.RemainThunderTime() < 0.5f; }, f.stage().ELEC_INTERVAL_TIME));
    // An empty list would let the loops below pass without looking at a single bolt.
    ASSERT_FALSE(liveTiles().empty());
    for (RoadUnit* tile : liveTiles()) {
        EXPECT_TRUE(tile->Electric()->IsWarning());
        ASSERT_NE(boltOf(tile), nullptr);
        EXPECT_FALSE(boltOf(tile)->activeInHierarchy()) << "a warning is not a strike";
    }
    const int strikes = f.PlayCount(SoundType::ElectricOnce);
    ASSERT_TRUE(f.RunUntil([&] { return f.PlayCount(SoundType::ElectricOnce) > strikes; }, 1.f));
    // The bolt is expected one frame after the thunder, so this step has to come before the check.
    f.Step();
    for (RoadUnit* tile : liveTiles()) {
        eng::GameObject* bolt = boltOf(tile);
        ASSERT_TRUE(bolt->activeInHierarchy()) << "floor " << tile->RoadData.Floor;
        // The limits start at opposite extremes so that the first bar replaces both.
        float low = 1e9f, high = -1e9f;
        std::vector<eng::MeshRenderer*> bars;
        bolt->GetComponentsInChildren<eng::MeshRenderer>(bars);
        ASSERT_FALSE(bars.empty());
        for (eng::MeshRenderer* bar : bars) {
            low = std::min(low, bar->transform()->position().y);
            high = std::max(high, bar->transform()->position().y);
        }
        // For a tile at height 0 this gives 0.25: the lowest bar must then lie below 1.25 and the
        // highest above 5.25. The bars are measured by the position of their transforms, not by
        // the ends of their meshes.
        const float top = tile->transform()->position().y + 0.25f;
        EXPECT_LT(low, top + 1.f) << "the bolt comes down to the floor";
        EXPECT_GT(high, top + 5.f) << "from high in the sky";
    }
    f.RunFor(0.6f);
    for (RoadUnit* tile : liveTiles()) EXPECT_FALSE(boltOf(tile)->activeInHierarchy());
}

TEST(ObstacleUnit, StandsBesideTheRoadDropsInAndFallsAway) {
    StageFixture f({.stage = 4, .seed = 1, .dt = 0.025f});
    ObstacleUnit* obstacle = ResourceManager::Instance()->GetPooledObstacleUnit(1);
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->tag(), "Obstacle");
    const glm::vec3 pos{3.f, 2.f, 7.f};
    // The second argument sets the facing and the third the drop: here the obstacle is turned by
    // -90 degrees and starts 10 units up. The later call with true and false gives no turn and
    // places it at once.
    obstacle->Init(pos, false, true);
    EXPECT_TRUE(SameRotation(obstacle->transform()->localRotation(), eng::EulerToQuat({0.f, -90.f, 0.f})));
    EXPECT_EQ(obstacle->transform()->localPosition(), pos + glm::vec3(0.f, 10.f, 0.f));
    // Six frames of 0.025 s are the 0.15 s of the drop.
    f.Step(6);
    EXPECT_EQ(obstacle->transform()->localPosition(), pos);
    // Init runs again on an obstacle still in use, so it must replace the rotation and position
    // left by the first call.
    obstacle->Init(pos, true, false);
    EXPECT_TRUE(SameRotation(obstacle->transform()->localRotation(), glm::quat(1.f, 0.f, 0.f, 0.f)));
    obstacle->Disappear();
    f.Step(20);
    EXPECT_EQ(obstacle->transform()->localPosition(), pos - glm::vec3(0.f, 10.f, 0.f));
    EXPECT_FALSE(obstacle->gameObject()->activeSelf());
    // The obstacle taken by hand is not in the controller's dictionary, so the two counts agree
    // only after it has gone back to the pool.
    EXPECT_TRUE(ResourceManager::Instance()->UsedObstacleList().size() ==
                static_cast<size_t>(f.main().CurrObstacleUnitDict.Count()));
}

// Pickups react to the object tagged "Player" only; a GoldBonus coin also plays the coin effect
// and the firework, other coins the general gain effect.
TEST(Pickups, OnlyThePlayerCollectsAndTheEffectsFollowTheMode) {
    // Stage 6 is a GoldBonus stage and stage 15 an Electric one, so both sets of effects are
    // covered.
    for (const int stage : {6, 15}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        StageFixture f({.stage = stage, .seed = 3});
        GameMainManager& m = f.main();
        f.PressStart();
        f.TapRoad();
        RoadFloorData data = *m.FindRoadData(2);
        data.ItemType = eItemType::Coin;
        // The copied floor is moved away to (40, 0, 40), so the coin is touched only by what the
        // test puts there.
        data.RoadPos = glm::vec3(40.f, 0.f, 40.f);
        RoadUnit* tile = ShowTile(f, data, false);
        // A moving body that is not the player.
        eng::GameObject* stranger = f.world().CreateGameObject("Stranger", m.TransRoadParent.get());
        // The stranger has a body and a collider and stands right at the pickup, so the "Player"
        // tag is what it lacks. A pickup that reacted to any contact would vanish here.
        stranger->AddComponent<eng::Rigidbody>();
        stranger->AddComponent<eng::SphereCollider>()->radius = 0.3f;
        stranger->transform()->setLocalPosition(data.GetUnitPos() + glm::vec3(0.f, 0.3f, 0.f));
        GameDataManager* dataManager = GameDataManager::Instance();
        const int gold = dataManager->Gold();
        f.Step(2);
        EXPECT_TRUE(tile->CoinObject()->activeSelf());
        EXPECT_EQ(dataManager->Gold(), gold);
        // The player itself.
        f.player()->transform()->setLocalPosition(data.GetUnitPos());
        f.Step(2);
        EXPECT_FALSE(tile->CoinObject()->activeSelf());
        // The player stays in contact for two frames, yet the gold must rise by exactly one buffed
        // coin: a pickup paid again in the second frame would fail.
        EXPECT_EQ(dataManager->Gold(), gold + dataManager->GetBuffAppliedCoinPerGold());
        ResourceManager* res = ResourceManager::Instance();
        const bool bonus = stage == 6;
        // The sizes are compared for both outcomes, so an effect of the other mode playing as well
        // is also caught.
        EXPECT_EQ(res->UsedCoinGainFxList().size(), bonus ? 1u : 0u);
        EXPECT_EQ(res->UsedGainFxList().size(), bonus ? 0u : 1u);
        EXPECT_EQ(res->UsedCoinFireworkFxList().size(), bonus ? 1u : 0u);
        if (bonus) {
            eng::ParticleSystem* firework = res->UsedCoinFireworkFxList()[0].get();
            // The firework hangs on the main camera, 6 units up in its local space, so it keeps
            // its place in the view while the camera moves.
            EXPECT_EQ(firework->transform()->parent(), eng::Camera::main()->transform());
            EXPECT_EQ(firework->transform()->localPosition(), glm::vec3(0.f, 6.f, 0.f));
        }
    }
}
