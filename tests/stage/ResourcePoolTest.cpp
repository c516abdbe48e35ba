// The resource manager's pools, rings and caches in a built scene.
#include <gtest/gtest.h>

#include <set>

#include "data/GameDataManager.h"
#include "presentation/ResourceManager.h"
#include "stage/FxElectric.h"
#include "stage/ObstacleUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"
#include "tests/support/StageFixture.h"

namespace {
// Exercises the resource manager's lending in a built scene: objects are taken from a pool,
// returned by release, by a timed wait or by a forced disposal, and then lent again. The pooled
// lists hold what has been made, lent or not, while the used lists hold what is out on loan, so
// most checks compare the two. Each test builds its own fixture first, because Res() reaches the
// manager through its instance. Later tests cover template and icon caching and that play itself
// creates no objects.
ResourceManager& Res() { return *ResourceManager::Instance(); }
}  // namespace

TEST(ResourcePool, ItemGainEffectsAreRecycledAfterOneAndAHalfSeconds) {
    StageFixture f({.stage = 4, .seed = 1, .dt = 0.05f});
    // Counted relative to the start, so the test does not depend on how many effects the scene
    // already holds.
    const size_t before = Res().PooledGainFxList().size();
    std::vector<eng::ParticleSystem*> lent;
    for (int i = 0; i < 3; ++i) {
        lent.push_back(Res().GetPooledGainFx());
        lent.back()->Play();
        // Spaces the loans at 0, 0.5 and 1.0 s and leaves the clock at 1.5 s.
        f.RunFor(0.5f);
    }
    EXPECT_EQ(std::set<eng::ParticleSystem*>(lent.begin(), lent.end()).size(), 3u);
    EXPECT_EQ(Res().PooledGainFxList().size(), before + 3);
    // The other two loans are then 1.1 s and 0.6 s old, still within their wait, so two stay in
    // use.
    f.RunFor(0.1f);  // 1.6 s after the first
    EXPECT_FALSE(lent[0]->isPlaying());
    EXPECT_EQ(Res().UsedGainFxList().size(), 2u);
    EXPECT_EQ(Res().GetPooledGainFx(), lent[0]);
    EXPECT_EQ(Res().PooledGainFxList().size(), before + 3);
}

// An effect forced back on lobby entry and lent out again belongs to its new loan: the old
// recycling wait does not cut it short.
TEST(ResourcePool, AnEffectLentAgainAfterDisposalKeepsItsNewLoan) {
    StageFixture f({.stage = 4, .seed = 1, .dt = 0.05f});
    eng::ParticleSystem* fx = Res().GetPooledGainFx();
    f.RunFor(1.f);
    Res().DisposeAllPooling();
    EXPECT_TRUE(Res().UsedGainFxList().empty());
    // Getting the same effect back is what gives the test its meaning: only this one still has the
    // earlier wait running.
    ASSERT_EQ(Res().GetPooledGainFx(), fx);
    fx->Play();
    // At 1.7 s the first wait of 1.5 s has passed, but the new loan, begun at 1.0 s, is only 0.7 s
    // old. One more second takes it to 1.7 s and it goes back.
    f.RunFor(0.7f);  // the first loan's wait is over
    EXPECT_EQ(Res().UsedGainFxList().size(), 1u);
    f.RunFor(1.f);
    EXPECT_TRUE(Res().UsedGainFxList().empty());
}

TEST(ResourcePool, ObstaclesAreReusedOnlyWithinTheirTheme) {
    StageFixture f({.stage = 4, .seed = 1});
    ObstacleUnit* three = Res().GetPooledObstacleUnit(3);
    ObstacleUnit* two = Res().GetPooledObstacleUnit(2);
    ASSERT_TRUE(three && two);
    EXPECT_EQ(three->Theme, eMapTheme::Theme3);
    three->Release();
    two->Release();
    // Counted after both releases, so the list already includes the first obstacle. The next
    // request reuses that one and the one after has to make another, though a theme 2 obstacle
    // lies free.
    const size_t before = Res().PooledObstacleDict().at(3).Pooled().size();
    EXPECT_EQ(Res().GetPooledObstacleUnit(3), three);
    ObstacleUnit* another = Res().GetPooledObstacleUnit(3);
    EXPECT_NE(another, two);
    EXPECT_NE(another, three);
    EXPECT_EQ(Res().PooledObstacleDict().at(3).Pooled().size(), before + 1);
    // An unknown theme gets its own list of theme-1 shapes.
    ObstacleUnit* odd = Res().GetPooledObstacleUnit(9);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Theme, eMapTheme::Theme1);
}

TEST(ResourcePool, DustComesInRotation) {
    StageFixture f({.stage = 4, .seed = 1});
    const size_t n = Res().PooledFxPlayerDustList.size();
    // With a single emitter the loop below would not run and the rotation would go untested.
    ASSERT_GE(n, 2u);
    eng::ParticleSystem* first = Res().GetPooledDustFx(true);
    // The n - 1 requests after the first give other emitters and the next one wraps round. With
    // three that is first, second, third, first. Nothing is released in between, so dust needs no
    // return.
    for (size_t i = 1; i < n; ++i) {
        EXPECT_NE(Res().GetPooledDustFx(true), first);
    }
    EXPECT_EQ(Res().GetPooledDustFx(true), first);
    EXPECT_NE(Res().GetPooledDustFx(false), nullptr);
}

TEST(ResourcePool, TemplatesAndCachedLoads) {
    StageFixture f({.stage = 4, .seed = 1});
    GameDataManager* data = GameDataManager::Instance();
    // Characters count from 1, so these are the values just outside either end. Character 2 below
    // therefore maps to index 1.
    for (const int character : {0, static_cast<int>(Res().GoResPlayerList.size()) + 1}) {
        data->SetCurrCharacter(character);
        EXPECT_EQ(Res().GetCurrCharacterResouce(), nullptr);
    }
    data->SetCurrCharacter(2);
    EXPECT_EQ(Res().GetCurrCharacterResouce(), Res().GoResPlayerList[1]);
    // A model's template is cached by its name alone.
    const eng::Prefab* wolf1 = Res().GetLoadedEnemyPrefab(1, "Wolf");
    ASSERT_NE(wolf1, nullptr);
    EXPECT_EQ(Res().GetLoadedEnemyPrefab(2, "Wolf"), wolf1);
    // The engine's loader still tells the themes apart, so the shared result above comes from the
    // manager's own cache. Whichever theme asks first decides the template for that name.
    EXPECT_NE(f.world().resources().LoadPrefab("Prefabs/Enemies/Theme2/Wolf"), wolf1);
    // A failed load is kept as none and not tried again.
    EXPECT_EQ(Res().GetLoadedEnemyPrefab(1, "Dragon"), nullptr);
    // Added only after the first failure: a second attempt would now find it, so the null below
    // shows that the failure itself was remembered.
    f.world().resources().AddPrefab("Dragon", [](eng::World& w) { return w.CreateGameObject("Dragon"); },
                                    "Prefabs/Enemies/Theme1/Dragon");
    EXPECT_EQ(Res().GetLoadedEnemyPrefab(1, "Dragon"), nullptr);
    ASSERT_NE(Res().GetLoadedEnemyIcon("Fox_Freeze"), nullptr);
    EXPECT_EQ(Res().GetLoadedEnemyIcon("Fox_Freeze")->name, "Fox_Freeze");
    EXPECT_EQ(Res().GetLoadedEnemyIcon("Nothing"), nullptr);
}

TEST(ResourcePool, RacersComeFromTheSceneAndRunOut) {
    StageFixture f({.stage = 4, .seed = 1});
    const size_t placed = Res().PooledRaceUnitList.size();
    std::set<RaceUnit*> lent;
    for (size_t i = 0; i < placed; ++i) lent.insert(Res().GetPooledRaceUnit());
    // As many distinct entries as requests means no racer was lent twice. A null would count as
    // one entry, hence the separate check for it.
    EXPECT_EQ(lent.size(), placed);
    EXPECT_EQ(lent.count(nullptr), 0u);
    // Unlike tiles or obstacles, racers are not made on demand, so an empty pool answers null.
    EXPECT_EQ(Res().GetPooledRaceUnit(), nullptr);
    (*lent.begin())->Release();
    EXPECT_EQ(Res().GetPooledRaceUnit(), *lent.begin());
}

TEST(ResourcePool, LobbyEntryForcesEverythingBack) {
    StageFixture f({.stage = 16, .seed = 2});
    f.PressStart();
    f.PlayPerfect(4.f);
    // Play alone may not leave every kind of object on loan, so a pickup, two effects and a freeze
    // block are added by hand.
    f.main().OnGainSnow();
    Res().GetPooledGainFx();
    Res().GetPooledHitRacerFx();
    Res().GetPooledGoFreezeBlock()->SetActive(true);
    // Proves that tiles and sheep really are out, otherwise the empty lists after disposal would
    // show nothing.
    ASSERT_FALSE(Res().UsedRoadUnitList().empty());
    ASSERT_FALSE(Res().UsedSheepUnitList().empty());
    Res().DisposeAllPooling();
    EXPECT_TRUE(Res().UsedRoadUnitList().empty());
    EXPECT_TRUE(Res().UsedObstacleList().empty());
    EXPECT_TRUE(Res().UsedSheepUnitList().empty());
    EXPECT_TRUE(Res().UsedRaceUnitList.empty());
    EXPECT_TRUE(Res().UsedGoFreezeBlockList().empty());
    EXPECT_TRUE(Res().UsedGainFxList().empty());
    EXPECT_TRUE(Res().UsedHitRacerFxList().empty());
    EXPECT_TRUE(Res().UsedFxElecList().empty());
    // Leaving the used list is not enough: whatever the pool holds must also be switched off, or
    // it would stay visible in the lobby.
    for (const auto& t : Res().PooledRoadUnitList()) {
        EXPECT_FALSE(t->gameObject()->activeSelf());
    }
    for (const auto& s : Res().PooledSheepUnitList()) {
        EXPECT_FALSE(s->gameObject()->activeSelf());
    }
    for (const auto& b : Res().PooledGoFreezeBlockList()) {
        EXPECT_FALSE(b->activeSelf());
    }
    for (const auto& [theme, pool] : Res().PooledObstacleDict())
        for (const auto& o : pool.Pooled()) {
            EXPECT_FALSE(o->gameObject()->activeSelf());
        }
    // Effects are judged by whether they still play, not by their active flag.
    for (const auto& fx : Res().PooledGainFxList()) {
        EXPECT_FALSE(fx->isPlaying());
    }
    // An absent block is ignored.
    Res().OnReleaseGoFreezeBlock(nullptr);
}

TEST(ResourcePool, HitEffectsGoBackUnderTheRoadKeepingTheirPlace) {
    StageFixture f({.stage = 9, .seed = 1});
    eng::ParticleSystem* fx = Res().GetPooledHitRacerFx();
    ASSERT_EQ(fx->transform()->parent(), f.main().TransRoadParent.get());
    RaceUnit* racer = f.main().RacerList[0].get();
    racer->AttachHitFx(racer->transform());
    // The racer takes an effect of its own while the first is still on loan; the newest loan is
    // last in the list.
    eng::ParticleSystem* hit = Res().UsedHitRacerFxList().back().get();
    EXPECT_EQ(hit->transform()->parent(), racer->transform());
    EXPECT_EQ(hit->transform()->localPosition(), glm::vec3(0.f, 0.5f, -0.8f));
    // Noted while the effect hangs on the racer. Going back under the road must keep this world
    // position; keeping the local offset instead would make the effect jump. Play has not started,
    // so the racer is not running meanwhile.
    const glm::vec3 world = hit->transform()->position();
    f.RunFor(1.6f);
    EXPECT_EQ(hit->transform()->parent(), f.main().TransRoadParent.get());
    EXPECT_LT(glm::length(hit->transform()->position() - world), 1e-4f);
}

// Once a stage is under way it shows tiles, obstacles, pickups, hits and freezes from what
// was made before play: perfect runs of each kind of stage, back to back, build no object.
TEST(ResourcePool, PlayBuildsNothingOnceTheStageIsReady) {
    for (const int stage : {1, 4, 9, 15, 6, 33}) {
        SCOPED_TRACE(stage);
        StageFixture f({.stage = stage, .seed = 3});
        f.PressStart();
        f.TapRoad();
        ASSERT_TRUE(f.main().IsGamePlaying);
        // Taken after the tap that starts play, so whatever the start itself builds counts as
        // preparation. Pooled objects are switched off rather than destroyed, so they stay in this
        // count.
        const size_t ready = f.world().objectCount();
        for (int run = 0; run < 3; ++run) {
            f.PlayPerfect(120.f);
            // The baseline is not taken again between runs, so from the second run on it also
            // covers the return to the lobby and the new start.
            EXPECT_EQ(f.world().objectCount(), ready) << "run " << run;
            f.RunFor(1.f);
            f.ReturnToLobby(stage);
            f.PressStart();
        }
    }
}
