#include "app/scene/UnitTemplates.h"

#include "app/scene/SceneShapes.h"
#include "stage/EnemyUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/SheepUnit.h"

namespace scene {

namespace {

// Every unit's body: a trigger sphere around the body, a moving body and an animator.
void AddUnitBody(eng::GameObject* root, std::vector<std::string> states) {
    root->AddComponent<eng::Rigidbody>();
    AddSphereTrigger(root, 0.25f, {0.f, 0.3f, 0.f});
    auto* animator = root->AddComponent<eng::Animator>();
    animator->states = std::move(states);
}

struct Figure {
    eng::Material* body;
    eng::Material* head;
    eng::Material* accent;
};

void AddFigure(eng::World& w, eng::Transform* parent, const Figure& figure) {
    eng::GameObject* model = w.CreateGameObject("Model", parent);
    // Units face half-right (45°) towards a right step (+z) and half-left towards a left step
    // (-x): the body turned back by half a right angle looks along the step it takes.
    model->transform()->setLocalEulerAngles({0.f, -45.f, 0.f});
    AddShape(w, model->transform(), "Body", eng::MeshShape::Capsule, {0.35f, 0.4f, 0.3f}, {0.f, 0.2f, 0.f},
             figure.body);
    AddShape(w, model->transform(), "Head", eng::MeshShape::Sphere, {0.32f, 0.32f, 0.32f}, {0.f, 0.55f, 0.f},
             figure.head);
    AddShape(w, model->transform(), "Accent", eng::MeshShape::Box, {0.12f, 0.08f, 0.12f}, {0.f, 0.52f, 0.17f},
             figure.accent);
}

const eng::Color kCharacterColors[] = {Rgb(255, 220, 90), Rgb(120, 200, 255), Rgb(255, 140, 120), Rgb(150, 230, 140),
                                       Rgb(210, 150, 255), Rgb(255, 170, 220), Rgb(250, 250, 250), Rgb(90, 90, 110)};

eng::Color EnemyColor(const std::string& model) {
    if (model == "Fox") return Rgb(235, 120, 40);
    if (model == "Wolf") return Rgb(140, 140, 150);
    if (model == "Boar") return Rgb(120, 80, 60);
    if (model == "Bear") return Rgb(100, 65, 40);
    return Rgb(200, 60, 60);
}

}  // namespace

std::vector<const eng::Prefab*> CreatePlayerTemplates(eng::World& world, int characterCount) {
    std::vector<const eng::Prefab*> list;
    eng::Material* skin = SharedMaterial(world, "PlayerSkin", Rgb(255, 225, 200));
    for (int i = 1; i <= characterCount; ++i) {
        const std::string name = "Character" + std::to_string(i);
        const eng::Color color = kCharacterColors[(i - 1) % static_cast<int>(std::size(kCharacterColors))];
        Figure figure{SharedMaterial(world, name + "_Body", color), skin,
                      SharedMaterial(world, name + "_Accent", {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1.f})};
        list.push_back(world.resources().AddPrefab(
            name,
            [name, figure](eng::World& w) {
                eng::GameObject* root = w.CreateGameObject(name);
                root->setTag("Player");
                root->AddComponent<PlayerUnit>();
                AddUnitBody(root, {"Idle", "hello", "falling"});
                AddFigure(w, root->transform(), figure);
                return root;
            },
            "Prefabs/Players/" + name));
    }
    return list;
}

void RegisterEnemyTemplates(eng::World& world, const std::vector<std::string>& models) {
    eng::Material* eyes = SharedMaterial(world, "EnemyEyes", Rgb(30, 30, 30));
    for (const std::string& model : models) {
        for (int theme = 1; theme <= 7; ++theme) {
            const std::string name = "Theme" + std::to_string(theme) + "_" + model;
            const eng::Color color = EnemyColor(model);
            const float tint = 0.85f + 0.025f * static_cast<float>(theme);
            Figure figure{SharedMaterial(world, "Enemy_" + name,
                                         {color.r * tint, color.g * tint, color.b * tint, 1.f}),
                          SharedMaterial(world, "EnemyHead_" + model, color), eyes};
            world.resources().AddPrefab(
                name,
                [name, figure](eng::World& w) {
                    eng::GameObject* root = w.CreateGameObject(name);
                    root->setTag("Enemy");
                    root->AddComponent<EnemyUnit>();
                    AddUnitBody(root, {"Idle"});
                    AddFigure(w, root->transform(), figure);
                    return root;
                },
                "Prefabs/Enemies/Theme" + std::to_string(theme) + "/" + model);
        }
    }
}

void RegisterUnitIcons(eng::World& world, const std::vector<std::string>& models) {
    auto add = [&world](const std::string& name) {
        world.resources().AddSprite(name, "Image/UnitIcons/EnemyIcon/" + name);
    };
    for (const std::string& model : models) {
        add(model);
        add(model + "_Freeze");
    }
    add("SheepIcon");
    add("SheepIcon_Freeze");
}

const eng::Prefab* CreateSheepTemplate(eng::World& world) {
    Figure figure{SharedMaterial(world, "SheepWool", Rgb(245, 245, 240)), SharedMaterial(world, "SheepFace", Rgb(60, 55, 55)),
                  SharedMaterial(world, "SheepNose", Rgb(240, 170, 170))};
    return world.resources().AddPrefab(
        "Sheep",
        [figure](eng::World& w) {
            eng::GameObject* root = w.CreateGameObject("Sheep");
            root->setTag("Sheep");
            root->AddComponent<SheepUnit>();
            AddUnitBody(root, {"Idle"});
            AddFigure(w, root->transform(), figure);
            return root;
        },
        "Prefabs/Units/Sheep");
}

std::vector<RaceUnit*> PlaceRacers(eng::World& world, eng::Transform* parent, int count) {
    const eng::Color colors[] = {Rgb(230, 70, 70), Rgb(70, 120, 230), Rgb(80, 200, 100), Rgb(240, 200, 60),
                                 Rgb(170, 90, 210), Rgb(240, 140, 40)};
    eng::Material* face = SharedMaterial(world, "RacerFace", Rgb(255, 225, 200));
    std::vector<RaceUnit*> racers;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Racer" + std::to_string(i + 1);
        const eng::Color color = colors[i % static_cast<int>(std::size(colors))];
        Figure figure{SharedMaterial(world, name + "_Body", color), face,
                      SharedMaterial(world, name + "_Cap", {color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1.f})};
        // Hidden and apart until a race takes them from the pool.
        eng::GameObject* root = world.CreateGameObject(name, parent);
        root->transform()->setLocalPosition({-10.f - 2.f * static_cast<float>(i), -20.f, 0.f});
        root->SetActive(false);
        root->setTag("Racer");
        racers.push_back(root->AddComponent<RaceUnit>());
        AddUnitBody(root, {"Idle", "falling"});
        AddFigure(world, root->transform(), figure);
    }
    return racers;
}

}  // namespace scene
