#include "app/scene/RoadTemplates.h"

#include "app/scene/SceneShapes.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenPunchPosition.h"
#include "library/VexorTweenPunchScale.h"
#include "library/VexorTweenScale.h"
#include "presentation/Billboard.h"
#include "presentation/StrikeBolt.h"
#include "stage/CoinUnit.h"
#include "stage/FxElectric.h"
#include "stage/ObstacleUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SnowUnit.h"

namespace scene {

namespace {

using eng::MeshShape;

// Theme order: meadow, desert, forest, beach, volcano, snowfield, candy town.
const eng::Color kRoadColors[kThemeCount] = {Rgb(121, 85, 61),  Rgb(196, 146, 92), Rgb(92, 70, 52),
                                             Rgb(214, 190, 140), Rgb(70, 58, 60),   Rgb(150, 170, 196),
                                             Rgb(232, 150, 180)};
// Entry i belongs with kRoadColors[i]. Themes are numbered from 1 elsewhere in this code, so theme
// n uses entry n - 1, and both tables must keep the same order.
const eng::Color kRoadUpperColors[kThemeCount] = {Rgb(122, 201, 82),  Rgb(240, 208, 140), Rgb(60, 140, 70),
                                                  Rgb(250, 236, 196), Rgb(200, 80, 40),   Rgb(240, 248, 255),
                                                  Rgb(255, 230, 240)};

// One primitive of an obstacle; offset is relative to the obstacle's root, so parts can be stacked
// without knowing where the obstacle will stand.
struct Part {
    MeshShape shape;
    glm::vec3 size;
    glm::vec3 offset;
    eng::Color color;
};
// The name goes into the prefab name, its path and its material names, so it must be unique within
// a theme.
struct ObstacleShape {
    const char* name;
    std::vector<Part> parts;
};

// Every shape fits a 0.7 x 0.7 footprint so that it never reaches a road cell beside it.
std::vector<ObstacleShape> ObstacleShapes(int theme) {
    switch (theme) {
        case 2:
            return {{"Cactus",
                     {{MeshShape::Cylinder, {0.3f, 0.9f, 0.3f}, {0, 0.2f, 0}, Rgb(70, 150, 70)},
                      {MeshShape::Cylinder, {0.15f, 0.35f, 0.15f}, {0.25f, 0.3f, 0}, Rgb(70, 150, 70)}}},
                    {"Boulder", {{MeshShape::Sphere, {0.7f, 0.6f, 0.7f}, {0, 0.05f, 0}, Rgb(170, 120, 80)}}},
                    {"Crate", {{MeshShape::Box, {0.65f, 0.65f, 0.65f}, {0, 0.08f, 0}, Rgb(160, 110, 60)}}}};
        case 3:
            return {{"Stump", {{MeshShape::Cylinder, {0.6f, 0.5f, 0.6f}, {0, 0.0f, 0}, Rgb(110, 75, 45)}}},
                    {"Pine",
                     {{MeshShape::Cylinder, {0.2f, 0.3f, 0.2f}, {0, -0.1f, 0}, Rgb(110, 75, 45)},
                      {MeshShape::Cone, {0.7f, 0.9f, 0.7f}, {0, 0.5f, 0}, Rgb(40, 110, 60)}}},
                    {"Mushroom",
                     {{MeshShape::Cylinder, {0.2f, 0.4f, 0.2f}, {0, -0.05f, 0}, Rgb(240, 230, 210)},
                      {MeshShape::Sphere, {0.7f, 0.35f, 0.7f}, {0, 0.25f, 0}, Rgb(210, 50, 50)}}}};
        case 4:
            return {{"Sandcastle",
                     {{MeshShape::Box, {0.6f, 0.5f, 0.6f}, {0, 0.0f, 0}, Rgb(230, 200, 130)},
                      {MeshShape::Cone, {0.3f, 0.35f, 0.3f}, {0, 0.42f, 0}, Rgb(230, 200, 130)}}},
                    {"Barrel", {{MeshShape::Cylinder, {0.55f, 0.75f, 0.55f}, {0, 0.12f, 0}, Rgb(140, 90, 50)}}},
                    {"Crab",
                     {{MeshShape::Sphere, {0.6f, 0.35f, 0.5f}, {0, 0.0f, 0}, Rgb(230, 80, 60)},
                      {MeshShape::Sphere, {0.15f, 0.15f, 0.15f}, {0.25f, 0.2f, 0.2f}, Rgb(230, 80, 60)}}}};
        case 5:
            return {{"LavaRock", {{MeshShape::Sphere, {0.7f, 0.55f, 0.7f}, {0, 0.02f, 0}, Rgb(60, 40, 40)}}},
                    {"Crystal", {{MeshShape::Cone, {0.5f, 1.0f, 0.5f}, {0, 0.25f, 0}, Rgb(255, 120, 40)}}},
                    {"Vent",
                     {{MeshShape::Cylinder, {0.6f, 0.35f, 0.6f}, {0, -0.08f, 0}, Rgb(80, 60, 60)},
                      {MeshShape::Cylinder, {0.3f, 0.1f, 0.3f}, {0, 0.15f, 0}, Rgb(255, 90, 20)}}}};
        case 6:
            return {{"Snowman",
                     {{MeshShape::Sphere, {0.6f, 0.6f, 0.6f}, {0, 0.05f, 0}, Rgb(250, 250, 255)},
                      {MeshShape::Sphere, {0.4f, 0.4f, 0.4f}, {0, 0.52f, 0}, Rgb(250, 250, 255)}}},
                    {"IceBlock", {{MeshShape::Box, {0.65f, 0.7f, 0.65f}, {0, 0.1f, 0}, Rgb(170, 220, 250)}}},
                    {"SnowPine", {{MeshShape::Cone, {0.7f, 1.0f, 0.7f}, {0, 0.25f, 0}, Rgb(220, 240, 235)}}}};
        case 7:
            return {{"Lollipop",
                     {{MeshShape::Cylinder, {0.1f, 0.7f, 0.1f}, {0, 0.1f, 0}, Rgb(250, 250, 250)},
                      {MeshShape::Sphere, {0.55f, 0.55f, 0.2f}, {0, 0.6f, 0}, Rgb(240, 90, 160)}}},
                    {"Cupcake",
                     {{MeshShape::Cylinder, {0.55f, 0.35f, 0.55f}, {0, -0.05f, 0}, Rgb(200, 140, 90)},
                      {MeshShape::Sphere, {0.6f, 0.4f, 0.6f}, {0, 0.25f, 0}, Rgb(255, 200, 220)}}},
                    {"TrafficCone", {{MeshShape::Cone, {0.55f, 0.8f, 0.55f}, {0, 0.15f, 0}, Rgb(255, 130, 30)}}}};
        default:
            return {{"Rock", {{MeshShape::Box, {0.6f, 0.5f, 0.6f}, {0, 0.0f, 0}, Rgb(130, 130, 135)}}},
                    // Sunk to its waist in its rock, where its sides are upright: a sphere's
                    // flat lower facets crossing the rock's top meet it at so shallow an angle
                    // that the depth buffer's rounding picks the colour along the seam.
                    {"Bush", {{MeshShape::Sphere, {0.7f, 0.6f, 0.7f}, {0, -0.05f, 0}, Rgb(50, 140, 50)}}},
                    {"Fence",
                     {{MeshShape::Box, {0.1f, 0.7f, 0.1f}, {-0.25f, 0.1f, 0}, Rgb(190, 150, 100)},
                      {MeshShape::Box, {0.1f, 0.7f, 0.1f}, {0.25f, 0.1f, 0}, Rgb(190, 150, 100)},
                      {MeshShape::Box, {0.65f, 0.12f, 0.08f}, {0, 0.3f, 0}, Rgb(190, 150, 100)}}}};
    }
}

// Every obstacle stands on a low rock of its own, darker and smaller than a floor: the
// blocked cell reads as a thing standing somewhere, never as a shape hanging in the air,
// and its lower top and rough colour tell it from the floor the player may take.
Part ObstacleBase(int theme) {
    const eng::Color side = kRoadColors[theme - 1];
    return {
        MeshShape::Box, {0.78f, 0.3f, 0.78f}, {0.f, -0.2f, 0.f}, {side.r * 0.7f, side.g * 0.7f, side.b * 0.72f, 1.f}};
}

const eng::Prefab* CreateObstacleTemplate(eng::World& world, int theme, const ObstacleShape& shape) {
    const std::string name = "Obstacle_Theme" + std::to_string(theme) + "_" + shape.name;
    std::vector<Part> parts = shape.parts;
    parts.insert(parts.begin(), ObstacleBase(theme));
    std::vector<eng::Material*> materials;
    for (size_t i = 0; i < parts.size(); ++i)
        materials.push_back(SharedMaterial(world, name + "_" + std::to_string(i), parts[i].color));
    return world.resources().AddPrefab(
        name,
        [name, parts, materials, theme](eng::World& w) {
            eng::GameObject* root = w.CreateGameObject(name);
            root->setTag("Obstacle");
            root->AddComponent<ObstacleUnit>()->Theme = static_cast<eMapTheme>(theme);
            AddBoxTrigger(root, {0.7f, 1.1f, 0.7f}, {0.f, 0.3f, 0.f});
            for (size_t i = 0; i < parts.size(); ++i)
                AddShape(w, root->transform(), "Part" + std::to_string(i), parts[i].shape, parts[i].size,
                         parts[i].offset, materials[i]);
            return root;
        },
        "Prefabs/Obstacles/Theme" + std::to_string(theme) + "/" + shape.name);
}

const eng::Prefab* CreateTileTemplate(eng::World& world, const RoadMaterials& materials) {
    eng::Material* coinMat = SharedMaterial(world, "Coin", Rgb(255, 196, 30));
    eng::Material* coinFaceMat = SharedMaterial(world, "CoinFace", Rgb(255, 232, 96));
    eng::Material* snowMat = SharedMaterial(world, "SnowItem", Rgb(200, 235, 255));
    eng::Material* goalMat = SharedMaterial(world, "GoalLine", Rgb(250, 250, 250));
    return world.resources().AddPrefab(
        "Road",
        [materials, coinMat, coinFaceMat, snowMat, goalMat](eng::World& w) {
            eng::GameObject* root = w.CreateGameObject("Road");
            auto* tile = root->AddComponent<RoadUnit>();

            // Idle bob of everything on the tile.
            eng::GameObject* body = w.CreateGameObject("Float", root->transform());
            auto* idle = body->AddComponent<VexorTweenPosition>();
            idle->IsLocal = true;
            idle->StartPosition = glm::vec3(0.f);
            idle->EndPosition = glm::vec3(0.f, 0.05f, 0.f);
            idle->Duration = 1.2f;
            idle->Loop = -1;
            idle->LoopType = eng::LoopType::Yoyo;
            idle->EaseType = eng::Ease::InOutSine;
            tile->DctRoadPos = idle;

            // The block itself, which bounces when a unit lands on it.
            eng::GameObject* block = w.CreateGameObject("Block", body->transform());
            auto* punchPos = block->AddComponent<VexorTweenPunchPosition>();
            punchPos->IsLocal = true;
            punchPos->Punch = glm::vec3(0.f, -0.12f, 0.f);
            punchPos->Duration = 0.3f;
            punchPos->Vibrato = 6;
            punchPos->Elasticity = 0.5f;
            auto* punchScale = block->AddComponent<VexorTweenPunchScale>();
            punchScale->StartScale = glm::vec3(1.f);
            punchScale->Punch = glm::vec3(0.08f, -0.08f, 0.08f);
            punchScale->Duration = 0.3f;
            punchScale->Vibrato = 6;
            punchScale->Elasticity = 0.5f;
            tile->DctPunchPos = punchPos;
            tile->DctPunchScale = punchScale;
            // The grass cap overhangs the earth a little: where two faces met flush along the
            // cap's rim, which one a pixel on the rim showed hung on the depth buffer's
            // rounding, so the same frame could come out differently.
            AddShape(w, block->transform(), "Side", eng::MeshShape::Box, {0.96f, 0.4f, 0.96f}, {0.f, -0.05f, 0.f},
                     materials.road);
            AddShape(w, block->transform(), "Top", eng::MeshShape::Box, {1.f, 0.1f, 1.f}, {0.f, 0.2f, 0.f},
                     materials.roadUpper);

            // Pickups: the full item scales (1, 2, 1.3) and (1, 2, 1) stretch these small shapes.
            eng::GameObject* coin = w.CreateGameObject("Coin", body->transform());
            coin->transform()->setLocalPosition({0.f, 0.6f, 0.f});
            coin->AddComponent<CoinUnit>();
            AddSphereTrigger(coin, 0.12f, glm::vec3(0.f));
            // The coin's full scale stretches it (1, 2, 1.3); undone below it, so the coin is
            // a round gold piece. It always shows its face to the camera, where the light
            // falls on it, and turns by narrowing to its rim and widening again.
            eng::GameObject* unstretch = w.CreateGameObject("Unstretch", coin->transform());
            unstretch->transform()->setLocalScale(glm::vec3(1.f) / RoadUnit::kCoinScale);
            eng::GameObject* facing = w.CreateGameObject("Facing", unstretch->transform());
            facing->AddComponent<Billboard>();
            // Leaning back a little, towards the light from above.
            eng::GameObject* lean = w.CreateGameObject("Lean", facing->transform());
            lean->transform()->setLocalEulerAngles({40.f, 0.f, 0.f});
            eng::GameObject* spin = w.CreateGameObject("Spin", lean->transform());
            auto* turn = spin->AddComponent<VexorTweenScale>();
            turn->StartScale = glm::vec3(1.f);
            turn->EndScale = {0.12f, 1.f, 1.f};
            turn->Duration = 0.55f;
            turn->Loop = -1;
            turn->LoopType = eng::LoopType::Yoyo;
            turn->EaseType = eng::Ease::InOutSine;
            turn->IsAlwaysPlay = true;
            AddShape(w, spin->transform(), "Disc", eng::MeshShape::Cylinder, {0.44f, 0.06f, 0.44f}, glm::vec3(0.f),
                     coinMat)
                ->transform()
                ->setLocalEulerAngles({90.f, 0.f, 0.f});
            eng::GameObject* face = AddShape(w, spin->transform(), "Face", eng::MeshShape::Cylinder,
                                             {0.3f, 0.02f, 0.3f}, glm::vec3(0.f), coinFaceMat);
            face->transform()->setLocalPosition({0.f, 0.f, -0.035f});
            face->transform()->setLocalEulerAngles({90.f, 0.f, 0.f});
            coin->SetActive(false);

            eng::GameObject* snow = w.CreateGameObject("Snow", body->transform());
            snow->transform()->setLocalPosition({0.f, 0.6f, 0.f});
            snow->AddComponent<SnowUnit>();
            AddSphereTrigger(snow, 0.12f, glm::vec3(0.f));
            AddShape(w, snow->transform(), "Flake", eng::MeshShape::Sphere, {0.22f, 0.11f, 0.22f}, glm::vec3(0.f),
                     snowMat);
            snow->SetActive(false);

            eng::GameObject* goal = AddShape(w, root->transform(), "GoalLine", eng::MeshShape::Quad,
                                             {1.f, 0.2f, 1.f}, {0.f, 0.f, 0.f}, goalMat);
            goal->transform()->setLocalPosition({0.f, 0.26f, 0.f});
            goal->SetActive(false);
            tile->GoGoalLine = goal;

            // Pickups pop in with a small overshoot and shrink away with a short wind-up.
            tile->CurveAppearItem = eng::AnimationCurve({{0.f, 0.f, 0.f, 3.f}, {0.7f, 1.1f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
            tile->CurveHideItem = eng::AnimationCurve({{0.f, 0.f, 0.f, -0.5f}, {0.3f, -0.1f, 0.f, 0.f}, {1.f, 1.f, 2.f, 0.f}});
            return root;
        },
        "Prefabs/Road/Road");
}

}  // namespace

// Both materials start in the colours of theme 1. The tile builder captures these same materials,
// so its tiles share them; the colours for the other themes are in the lists that
// CreateRoadResources fills.
RoadMaterials CreateRoadMaterials(eng::World& world) {
    return {SharedMaterial(world, "MatRoad", kRoadColors[0]), SharedMaterial(world, "MatRoadUpper", kRoadUpperColors[0])};
}

// Names come in table order, the same order in which CreateRoadResources appends the prefabs, so
// an index means the same shape in both.
std::vector<std::string> ObstacleShapeNames(int theme) {
    std::vector<std::string> names;
    for (const ObstacleShape& shape : ObstacleShapes(theme)) names.push_back(shape.name);
    return names;
}

RoadResources CreateRoadResources(eng::World& world, const RoadMaterials& materials) {
    RoadResources res;
    res.GoResRoad = CreateTileTemplate(world, materials);
    res.RoadColorList.assign(std::begin(kRoadColors), std::end(kRoadColors));
    res.RoadUpperColorList.assign(std::begin(kRoadUpperColors), std::end(kRoadUpperColors));
    // Entry theme - 1 is the list of that theme. A new theme needs its list added here as well as
    // its colours and its case in ObstacleShapes; an entry left out would be null and the loop
    // below would dereference it.
    std::vector<const eng::Prefab*>* lists[kThemeCount] = {
        &res.GoResObstaclesTheme1, &res.GoResObstaclesTheme2, &res.GoResObstaclesTheme3, &res.GoResObstaclesTheme4,
        &res.GoResObstaclesTheme5, &res.GoResObstaclesTheme6, &res.GoResObstaclesTheme7};
    // For theme 2 this appends Cactus, Boulder and Crate, in that order, to GoResObstaclesTheme2
    // through lists[1].
    for (int theme = 1; theme <= kThemeCount; ++theme)
        for (const ObstacleShape& shape : ObstacleShapes(theme))
            lists[theme - 1]->push_back(CreateObstacleTemplate(world, theme, shape));
    return res;
}

namespace {

// A looping pulse of an object's scale, running whenever the object is shown.
void AddPulse(eng::GameObject* go, glm::vec3 from, glm::vec3 to, float duration) {
    auto* pulse = go->AddComponent<VexorTweenScale>();
    pulse->StartScale = from;
    pulse->EndScale = to;
    pulse->Duration = duration;
    pulse->Loop = -1;
    pulse->LoopType = eng::LoopType::Yoyo;
    pulse->EaseType = eng::Ease::InOutSine;
    pulse->IsAlwaysPlay = true;
}

// A lightning bolt lying flat: two slanted bars meeting in a step.
void AddBolt(eng::World& w, eng::Transform* parent, eng::Material* material) {
    eng::GameObject* upper =
        AddShape(w, parent, "BoltUpper", MeshShape::Box, {0.18f, 0.04f, 0.5f}, glm::vec3(0.f), material);
    upper->transform()->setLocalPosition({0.06f, 0.f, 0.14f});
    upper->transform()->setLocalEulerAngles({0.f, 25.f, 0.f});
    eng::GameObject* lower =
        AddShape(w, parent, "BoltLower", MeshShape::Box, {0.18f, 0.04f, 0.5f}, glm::vec3(0.f), material);
    lower->transform()->setLocalPosition({-0.06f, 0.f, -0.14f});
    lower->transform()->setLocalEulerAngles({0.f, 25.f, 0.f});
}

// The strike's bolt, from the struck floor's top up into the sky: a jagged line of thin bars
// through these points (in the effect's frame, which lies half a unit below the tile), and a
// flash that spreads over the floor. Hidden until a strike plays.
constexpr glm::vec3 kBoltPath[] = {{0.f, 0.8f, 0.f},    {0.24f, 2.f, 0.1f},  {-0.18f, 3.3f, -0.08f},
                                   {0.28f, 4.7f, 0.12f}, {-0.1f, 6.2f, 0.f},  {0.16f, 8.f, -0.04f}};
constexpr float kBoltThickness = 0.13f;

void AddStrikeBolt(eng::World& w, eng::ParticleSystem* strike, eng::Material* boltMaterial,
                   eng::Material* flashMaterial) {
    auto* show = strike->gameObject()->AddComponent<StrikeBolt>();
    show->FxStrike = strike;
    eng::GameObject* bolt = w.CreateGameObject("Bolt", strike->transform());
    for (size_t i = 0; i + 1 < std::size(kBoltPath); ++i) {
        const glm::vec3 from = kBoltPath[i], to = kBoltPath[i + 1];
        const glm::vec3 along = to - from;
        // Thinner towards the sky, so the bolt reads as coming down onto the floor.
        const float thickness = kBoltThickness * (1.f - 0.12f * static_cast<float>(i));
        eng::GameObject* bar = AddShape(w, bolt->transform(), "BoltBar" + std::to_string(i), MeshShape::Box,
                                        {thickness, glm::length(along), thickness}, glm::vec3(0.f), boltMaterial);
        bar->transform()->setLocalPosition((from + to) * 0.5f);
        bar->transform()->setLocalRotation(glm::quat(glm::vec3(0.f, 1.f, 0.f), glm::normalize(along)));
    }
    show->GoBolt = bolt;
    eng::GameObject* flash = AddShape(w, strike->transform(), "Flash", MeshShape::Cylinder, {0.9f, 0.04f, 0.9f},
                                      glm::vec3(0.f), flashMaterial);
    flash->transform()->setLocalPosition({0.f, 0.82f, 0.f});
    show->GoFlash = flash;
}

}  // namespace

const eng::Prefab* CreateFxElectricTemplate(eng::World& world) {
    eng::Material* live = SharedMaterial(world, "ElecPlate", Rgb(150, 230, 255));
    eng::Material* bolt = SharedMaterial(world, "ElecBolt", Rgb(255, 240, 80));
    eng::Material* alarm = SharedMaterial(world, "ElecAlarm", Rgb(255, 50, 40));
    eng::Material* alarmBolt = SharedMaterial(world, "ElecAlarmBolt", Rgb(255, 255, 255));
    // The strike glows: its colour is so far past white that even its shaded faces light up
    // white, whichever way the sun falls.
    eng::Material* strikeBolt = SharedMaterial(world, "ElecStrikeBolt", {3.f, 3.f, 2.2f, 1.f});
    eng::Material* strikeFlash = SharedMaterial(world, "ElecStrikeFlash", {2.f, 2.f, 1.6f, 0.7f});
    return world.resources().AddPrefab(
        "FxElectric",
        [live, bolt, alarm, alarmBolt, strikeBolt, strikeFlash](eng::World& w) {
            eng::GameObject* root = w.CreateGameObject("FxElectric");
            auto* fx = root->AddComponent<FxElectric>();
            eng::ParticleSystem* strike =
                AddEffect(w, root->transform(), "Strike", {0.6f, false, false, 80.f, Rgb(255, 255, 140)});
            AddStrikeBolt(w, strike, strikeBolt, strikeFlash);
            fx->FxExplosion = strike;
            fx->FxElecLoop = AddEffect(w, root->transform(), "Crackle", {1.f, true, true, 10.f, Rgb(120, 200, 255)});
            // A live floor is marked on its top (the effect sits half a unit below the tile,
            // whose top lies a quarter above it): a bright plate with a yellow bolt that
            // throbs, so it reads by brightness and motion, not by its colour alone.
            eng::GameObject* mark = w.CreateGameObject("LiveMark", root->transform());
            mark->transform()->setLocalPosition({0.f, 0.78f, 0.f});
            AddShape(w, mark->transform(), "Plate", MeshShape::Box, {0.8f, 0.02f, 0.8f}, glm::vec3(0.f), live);
            eng::GameObject* boltGo = w.CreateGameObject("Bolt", mark->transform());
            boltGo->transform()->setLocalPosition({0.f, 0.02f, 0.f});
            AddBolt(w, boltGo->transform(), bolt);
            AddPulse(boltGo, glm::vec3(0.8f), glm::vec3(1.15f), 0.35f);

            eng::ParticleSystem* warning =
                AddEffect(w, root->transform(), "Warning", {1.f, true, false, 30.f, Rgb(255, 60, 60)});
            // Before a strike the plate turns red and throbs fast, brighter than the live
            // plate it covers: the warning differs from a live floor by motion too.
            eng::GameObject* alarmGo = w.CreateGameObject("Alarm", warning->transform());
            alarmGo->transform()->setLocalPosition({0.f, 0.8f, 0.f});
            AddShape(w, alarmGo->transform(), "AlarmPlate", MeshShape::Box, {0.86f, 0.03f, 0.86f}, glm::vec3(0.f),
                     alarm);
            AddShape(w, alarmGo->transform(), "AlarmBolt", MeshShape::Box, {0.16f, 0.06f, 0.6f}, {0.f, 0.03f, 0.f},
                     alarmBolt)
                ->transform()
                ->setLocalEulerAngles({0.f, 25.f, 0.f});
            AddPulse(alarmGo, {0.8f, 1.f, 0.8f}, {1.08f, 1.f, 1.08f}, 0.12f);
            warning->gameObject()->SetActive(false);
            fx->FxElecWarning = warning;
            return root;
        },
        "Prefabs/Fx/FxElectric");
}

const eng::Prefab* CreateFreezeBlockTemplate(eng::World& world) {
    eng::Material* ice = SharedMaterial(world, "IceBlock", {0.62f, 0.86f, 1.f, 0.55f});
    eng::Material* frost = SharedMaterial(world, "IceFrost", {0.94f, 0.98f, 1.f, 0.55f});
    eng::Material* shard = SharedMaterial(world, "IceShard", Rgb(170, 225, 255));
    return world.resources().AddPrefab(
        "FreezeBlock",
        [ice, frost, shard](eng::World& w) {
            // A block of clear ice round the frozen unit, so the unit shows through it, with
            // a frosted cap (clear enough to see the unit from above) and icicle shards on
            // top that read as ice at a glance.
            eng::GameObject* root = w.CreateGameObject("FreezeBlock");
            AddShape(w, root->transform(), "Ice", MeshShape::Box, {0.8f, 0.9f, 0.8f}, glm::vec3(0.f), ice);
            AddShape(w, root->transform(), "Frost", MeshShape::Box, {0.84f, 0.08f, 0.84f}, {0.f, 0.47f, 0.f}, frost);
            const glm::vec3 shards[] = {{0.22f, 0.5f, 0.2f}, {-0.2f, 0.5f, -0.15f}, {0.05f, 0.5f, -0.25f}};
            int n = 0;
            for (glm::vec3 at : shards) {
                eng::GameObject* go =
                    AddShape(w, root->transform(), "Shard" + std::to_string(n), MeshShape::Cone,
                             {0.14f, 0.22f + 0.06f * static_cast<float>(n), 0.14f}, glm::vec3(0.f), shard);
                go->transform()->setLocalPosition(at + glm::vec3(0.f, 0.1f, 0.f));
                ++n;
            }
            return root;
        },
        "Prefabs/Fx/FreezeBlock");
}

// The patterns come in pairs, each followed by its mirror image with R and L swapped. Some are
// uneven, such as RRRRLL with two more R than L, and the mirror LLLLRR balances it. Add new
// patterns in pairs to keep the whole list even between the two sides.
std::vector<std::string> RoadPatterns() {
    return {"RRLL", "LLRR", "RLRLRL", "LRLRLR", "RRRLLL", "LLLRRR", "RRLRRL", "LLRLLR",
            "RLLR", "LRRL", "RRRRLL", "LLLLRR", "RLRRLR", "LRLLRL", "RRLLRRLL", "LLRRLLRR"};
}

}  // namespace scene
