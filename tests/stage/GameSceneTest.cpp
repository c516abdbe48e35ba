// The authored scene: every template, effect, icon, colour and pattern the stages need.
#include <gtest/gtest.h>

#include <set>

#include "app/GameScene.h"
#include "app/scene/RoadTemplates.h"
#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenPunchPosition.h"
#include "library/VexorTweenPunchScale.h"
#include "presentation/GameCameraManager.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/CoinUnit.h"
#include "stage/EnemyUnit.h"
#include "stage/FxElectric.h"
#include "stage/ObstacleUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"
#include "stage/SnowUnit.h"
#include "tests/support/StageFixture.h"

namespace {

// Builds a template into the world and hands back its root (created at once).
eng::GameObject* Build(eng::World& world, const eng::Prefab* prefab) { return world.Instantiate(prefab); }

// A missing collider gives false as well, so a failed check can mean either no collider or one
// that is not a trigger.
bool HasTrigger(eng::GameObject* go) {
    auto* collider = go->GetComponent<eng::Collider>();
    return collider && collider->isTrigger;
}

}  // namespace

TEST(GameScene, HoldsEveryTemplateTheStagesNeed) {
    StageFixture f({.stage = 1, .seed = 1});
    eng::World& w = f.world();
    ResourceManager& res = *ResourceManager::Instance();
    // The scene's own description is kept so that its racer count can be held against the racers
    // really found in the pool further down.
    const GameSceneContent content = DescribeGameScene();

    // One player per character row, each tagged, with a trigger body and the three states.
    ASSERT_EQ(res.GoResPlayerList.size(), Vexor53::ShippedTableCharacterAsset().GetDataArray().size());
    // Each template is built, checked and destroyed within its own turn, so the instances do not
    // pile up in the world while the next one is examined.
    for (const eng::Prefab* prefab : res.GoResPlayerList) {
        eng::GameObject* go = Build(w, prefab);
        EXPECT_TRUE(go->CompareTag("Player"));
        EXPECT_NE(go->GetComponent<PlayerUnit>(), nullptr);
        EXPECT_NE(go->GetComponent<eng::Rigidbody>(), nullptr);
        EXPECT_TRUE(HasTrigger(go));
        const eng::Animator* animator = go->GetComponent<eng::Animator>();
        std::vector<std::string> states;
        for (int i = 0; i < animator->stateCount(); ++i) states.push_back(animator->stateName(i));
        // The whole list is compared, so the number and the order of the states count as well as
        // their names: a fourth state or a swapped pair fails here.
        EXPECT_EQ(states, (std::vector<std::string>{"Idle", "hello", "falling"}));
        w.DestroyImmediate(go);
    }

    // A chaser of every model in every theme, and every icon.
    std::set<std::string> models;
    // The set drops repeated names, so a model used by several stages is still built just once per
    // theme.
    for (const auto& row : Vexor53::ShippedTableStageAsset().GetDataArray()) models.insert(row.SINGLE_ENEMY_MODEL);
    for (const std::string& model : models) {
        for (int theme = 1; theme <= 7; ++theme) {
            const eng::Prefab* prefab =
                w.resources().LoadPrefab("Prefabs/Enemies/Theme" + std::to_string(theme) + "/" + model);
            // A missing prefab ends the test here, because the next lines instantiate it and use
            // the result. The message names the model and theme to add.
            ASSERT_NE(prefab, nullptr) << model << " theme " << theme;
            eng::GameObject* go = Build(w, prefab);
            EXPECT_NE(go->GetComponent<EnemyUnit>(), nullptr);
            EXPECT_TRUE(HasTrigger(go));
            w.DestroyImmediate(go);
        }
        // Icons carry no theme in their path, so they are looked up once per model, outside the
        // theme loop: the plain one and the one with the "_Freeze" suffix.
        EXPECT_NE(w.resources().LoadSprite("Image/UnitIcons/EnemyIcon/" + model), nullptr);
        EXPECT_NE(w.resources().LoadSprite("Image/UnitIcons/EnemyIcon/" + model + "_Freeze"), nullptr);
    }
    EXPECT_NE(w.resources().LoadSprite("Image/UnitIcons/EnemyIcon/SheepIcon"), nullptr);
    EXPECT_NE(w.resources().LoadSprite("Image/UnitIcons/EnemyIcon/SheepIcon_Freeze"), nullptr);

    // Obstacles of several shapes for each theme.
    for (int theme = 1; theme <= 7; ++theme) {
        const auto& list = res.RoadRes.ObstacleListByTheme(theme);
        EXPECT_GE(list.size(), 3u);
        for (const eng::Prefab* prefab : list) {
            eng::GameObject* go = Build(w, prefab);
            EXPECT_TRUE(go->CompareTag("Obstacle"));
            // The template's own theme must agree with the list that holds it; an obstacle filed
            // under the wrong theme would otherwise pass the other checks.
            EXPECT_EQ(static_cast<int>(go->GetComponent<ObstacleUnit>()->Theme), theme);
            EXPECT_NE(go->GetComponent<eng::BoxCollider>(), nullptr);
            w.DestroyImmediate(go);
        }
    }

    // The tile: pickups with their trigger volumes, goal line, idle and punch motions, curves.
    RoadUnit* tile = res.GetPooledRoadUnit();
    // The lines below go through this pointer, so an empty pool has to stop the test.
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->DctRoadPos && tile->DctPunchPos && tile->DctPunchScale && tile->GoGoalLine);
    EXPECT_NE(tile->CoinObject()->GetComponent<CoinUnit>(), nullptr);
    EXPECT_TRUE(HasTrigger(tile->CoinObject()));
    EXPECT_NE(tile->SnowObject()->GetComponent<SnowUnit>(), nullptr);
    EXPECT_TRUE(HasTrigger(tile->SnowObject()));
    EXPECT_FALSE(tile->CurveAppearItem.empty());
    EXPECT_FALSE(tile->CurveHideItem.empty());
    // The idle tween must sit on another transform than the tile's root. The root is what the drop
    // and the fall move, and it has to rest exactly on its floor position while the idle motion
    // runs; sharing one transform would make the two overwrite each other.
    EXPECT_NE(tile->DctRoadPos->transform(), tile->transform());

    // Units, effects and shared objects.
    EXPECT_NE(Build(w, res.GoResSheepUnit)->GetComponent<SheepUnit>(), nullptr);
    EXPECT_NE(Build(w, res.GoResFreezeBlock), nullptr);
    FxElectric* elec = Build(w, res.GoResFxElectric)->GetComponent<FxElectric>();
    // Asserted before its three effect references are read through it.
    ASSERT_NE(elec, nullptr);
    EXPECT_TRUE(elec->FxExplosion && elec->FxElecLoop && elec->FxElecWarning);
    for (const eng::Prefab* fx : {res.GoResFxFreezeDisappear, res.GoResFxHitRacer, res.GoResFxCoinFirework,
                                  res.GoResFxGainItem, res.GoResFxGainCoin})
        EXPECT_NE(Build(w, fx)->GetComponent<eng::ParticleSystem>(), nullptr);
    EXPECT_TRUE(res.FxExplosion && res.FxSnowFalling && res.FxResFirework);
    EXPECT_GE(res.PooledFxPlayerDustList.size(), 2u);
    EXPECT_GE(res.PooledFxEnemyDustList.size(), 4u);

    // Racers for the largest race, tagged, with their bodies.
    int largest = 0;
    // ENEMY_COUNT is used by other modes too, so rows of any mode but Race are skipped. With
    // counts of 3 and 5 in two Race rows, largest ends as 5 and the pool needs at least five
    // racers.
    for (const auto& row : Vexor53::ShippedTableStageAsset().GetDataArray())
        if (row.STAGE_MODE == static_cast<int>(eStageMode::Race)) largest = std::max(largest, row.ENEMY_COUNT);
    EXPECT_GE(static_cast<int>(res.PooledRaceUnitList.size()), largest);
    EXPECT_EQ(content.racerCount, static_cast<int>(res.PooledRaceUnitList.size()));
    for (const auto& racer : res.PooledRaceUnitList) {
        EXPECT_TRUE(racer->CompareTag("Racer"));
        EXPECT_TRUE(HasTrigger(racer->gameObject()));
        // Racers hang under the same parent as the tiles, so their local positions and the floors'
        // RoadPos share one coordinate space.
        EXPECT_EQ(racer->transform()->parent(), f.main().TransRoadParent.get());
    }

    // Colours and patterns, the two tile materials and the theme materials.
    EXPECT_EQ(res.RoadRes.RoadColorList.size(), 7u);
    EXPECT_EQ(res.RoadRes.RoadUpperColorList.size(), 7u);
    // Without this an empty list would skip the loop and pass unnoticed.
    ASSERT_FALSE(res.RoadPatterns.empty());
    for (const std::string& pattern : res.RoadPatterns) {
        EXPECT_FALSE(pattern.empty());
        // npos means that no letter other than R and L was found: "RRL" passes, while "RXL" gives
        // index 1 and fails. An empty string would give npos too, hence the separate check above.
        EXPECT_EQ(pattern.find_first_not_of("RL"), std::string::npos) << pattern;
    }
    EXPECT_TRUE(f.main().MatRoad && f.main().MatRoadUpper);
    EXPECT_EQ(res.MatBgGradientList.size(), 7u);
    EXPECT_EQ(res.MatBgImgList.size(), 7u);

    // The camera rig scrolls three background pieces.
    ASSERT_NE(f.main().CamMng(), nullptr);
    EXPECT_EQ(f.main().CamMng()->TransBgList.size(), 3u);
    EXPECT_EQ(GameCameraManager::kBgPieceLength, 21.95f);

    // The sound bank has a source for every id.
    GameSoundManager* sound = GameSoundManager::Instance();
    // The loop indexes the list by id, so its length has to be right before it starts.
    ASSERT_EQ(sound->SoundList.size(), static_cast<size_t>(kSoundTypeCount));
    for (int id = 0; id < kSoundTypeCount; ++id) {
        EXPECT_NE(sound->SoundList[static_cast<size_t>(id)].get(), nullptr) << id;
    }
}

// The tile materials take each theme's colours on lobby entry.
TEST(GameScene, RoadMaterialsFollowTheStageTheme) {
    // A new fixture is built for each stage and the colours are read without stepping a frame, so
    // they must already be set when the stage has been entered.
    for (int stage : {1, 6, 11, 16, 21, 26, 31}) {
        StageFixture f({.stage = stage, .seed = 1});
        const int theme = f.stage().STAGE_THEME;
        const RoadResources& road = ResourceManager::Instance()->RoadRes;
        EXPECT_EQ(f.main().MatRoad->color(), road.GetRoadColorByTheme(theme));
        EXPECT_EQ(f.main().MatRoadUpper->color(), road.GetRoadUpperColorByTheme(theme));
    }
    // Resources without any lists fall back to white and to no obstacle. Theme 3 is a valid
    // number, so it is the missing data that is tested and not a theme out of range.
    RoadResources empty;
    EXPECT_EQ(empty.GetRoadColorByTheme(3), eng::Color::White());
    EXPECT_EQ(empty.GetRandResObstacle(3), nullptr);
}
