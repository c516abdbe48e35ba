#include "app/scene/UnitTemplates.h"

#include <algorithm>
#include <cmath>

#include "app/scene/SceneShapes.h"
#include "library/VexorTweenPunchScale.h"
#include "stage/EnemyUnit.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/SheepUnit.h"

namespace scene {

namespace {

// The motions units are drawn with, one pass of each: a breath while idle, a hop with a
// wave of the body to say hello, and a tumble off the road whose shadow is gone after a
// second, by when the unit has dropped out of view.
constexpr float kIdleLength = 1.f / 0.9f;
constexpr float kHelloLength = 0.5f;
constexpr float kFallingLength = 1.f;
// Shared by every unit of a kind, in every world, for the life of the program.
const eng::AnimatorController kPlayerClips{
    "Player", {{"Idle", kIdleLength}, {"hello", kHelloLength}, {"falling", kFallingLength}}};
const eng::AnimatorController kRacerClips{"Racer", {{"Idle", kIdleLength}, {"falling", kFallingLength}}};
const eng::AnimatorController kIdleClips{"Animal", {{"Idle", kIdleLength}}};

// Every unit's body: a trigger sphere around the body, a moving body and an animator.
void AddUnitBody(eng::GameObject* root, const eng::AnimatorController& clips) {
    root->AddComponent<eng::Rigidbody>();
    AddSphereTrigger(root, 0.25f, {0.f, 0.3f, 0.f});
    auto* animator = root->AddComponent<eng::Animator>();
    animator->controller = &clips;
}

// One shape of a unit's body, in the body's own frame: +z is where it looks.
struct BodyPart {
    const char* name;
    eng::MeshShape shape;
    glm::vec3 size;
    glm::vec3 position;
    glm::vec3 euler;
    eng::Material* material;
};
using Body = std::vector<BodyPart>;

eng::GameObject* AddBody(eng::World& w, eng::Transform* parent, const Body& body) {
    eng::GameObject* model = w.CreateGameObject("Model", parent);
    // Units face half-right (45°) towards a right step (+z) and half-left towards a left step
    // (-x): the body turned back by half a right angle looks along the step it takes.
    model->transform()->setLocalEulerAngles({0.f, -45.f, 0.f});
    for (const BodyPart& part : body) {
        eng::GameObject* go =
            AddShape(w, model->transform(), part.name, part.shape, part.size, glm::vec3(0.f), part.material);
        go->transform()->setLocalPosition(part.position);
        go->transform()->setLocalEulerAngles(part.euler);
    }
    return model;
}

// Every unit lands flattened and wide, then springs back a little taller.
VexorTweenPunchScale* AddLandSquash(eng::GameObject* model) {
    auto* squash = model->AddComponent<VexorTweenPunchScale>();
    squash->StartScale = glm::vec3(1.f);
    squash->Punch = {0.22f, -0.28f, 0.22f};
    squash->Duration = 0.28f;
    squash->Vibrato = 3;
    squash->Elasticity = 0.6f;
    return squash;
}

eng::Material* Paint(eng::World& world, const std::string& name, eng::Color color) {
    return SharedMaterial(world, name, color);
}

// Two dark eyes on a head of radius `r` centred at `head`, `apart` from the middle.
void AddEyes(Body& body, eng::Material* eye, glm::vec3 head, float r, float apart) {
    const float z = std::sqrt(std::max(0.f, r * r - apart * apart)) * 0.92f;
    body.push_back({"EyeL", eng::MeshShape::Sphere, glm::vec3(0.07f), head + glm::vec3(-apart, 0.03f, z), {}, eye});
    body.push_back({"EyeR", eng::MeshShape::Sphere, glm::vec3(0.07f), head + glm::vec3(apart, 0.03f, z), {}, eye});
}

// A little person: a rounded body in the character's colour, a face, eyes and a cap whose
// peak shows which way they look.
Body PersonBody(eng::Material* cloth, eng::Material* skin, eng::Material* cap, eng::Material* eye) {
    using eng::MeshShape;
    const glm::vec3 head{0.f, 0.56f, 0.f};
    Body body{
        {"Body", MeshShape::Capsule, {0.36f, 0.42f, 0.32f}, {0.f, 0.2f, 0.f}, {}, cloth},
        {"Head", MeshShape::Sphere, glm::vec3(0.34f), head, {}, skin},
        {"Cap", MeshShape::Sphere, {0.35f, 0.2f, 0.35f}, head + glm::vec3(0.f, 0.09f, -0.01f), {}, cap},
        {"Peak", MeshShape::Box, {0.22f, 0.03f, 0.14f}, head + glm::vec3(0.f, 0.1f, 0.17f), {-10.f, 0.f, 0.f}, cap}};
    AddEyes(body, eye, head, 0.17f, 0.065f);
    return body;
}

struct AnimalLook {
    eng::Color fur, patch, ear, nose;
    float earHeight;  // pointed ears (fox, wolf) are tall, round ones (bear) short
    bool roundEars;
    bool tusks;
    float tailLength;
};

AnimalLook LookOf(const std::string& model) {
    if (model == "Fox")
        return {Rgb(255, 138, 60), Rgb(255, 244, 230), Rgb(200, 90, 30), Rgb(43, 34, 64), 0.2f, false, false, 0.34f};
    if (model == "Wolf")
        return {Rgb(154, 163, 179), Rgb(230, 233, 239), Rgb(123, 132, 148), Rgb(43, 34, 64), 0.2f, false, false, 0.3f};
    if (model == "Boar")
        return {Rgb(199, 123, 98), Rgb(242, 169, 154), Rgb(154, 91, 74), Rgb(154, 91, 74), 0.12f, false, true, 0.1f};
    if (model == "Bear")
        return {Rgb(168, 112, 63), Rgb(226, 180, 138), Rgb(138, 90, 58), Rgb(43, 34, 64), 0.1f, true, false, 0.08f};
    return {Rgb(200, 60, 60), Rgb(240, 200, 200), Rgb(150, 40, 40), Rgb(43, 34, 64), 0.15f, false, false, 0.2f};
}

// A chaser animal as its icon shows it: fur, a lighter muzzle and chest, ears, a nose and a
// tail, so the fox reads orange and pointed, the wolf grey, the boar tusked, the bear round.
Body AnimalBody(eng::World& world, const std::string& model) {
    using eng::MeshShape;
    const AnimalLook look = LookOf(model);
    eng::Material* fur = Paint(world, "Fur_" + model, look.fur);
    eng::Material* patch = Paint(world, "FurPatch_" + model, look.patch);
    eng::Material* ear = Paint(world, "FurEar_" + model, look.ear);
    eng::Material* nose = Paint(world, "Nose_" + model, look.nose);
    eng::Material* eye = Paint(world, "EnemyEyes", Rgb(43, 34, 64));
    const glm::vec3 head{0.f, 0.55f, 0.02f};
    Body body{
        {"Body", MeshShape::Sphere, {0.42f, 0.44f, 0.4f}, {0.f, 0.22f, 0.f}, {}, fur},
        {"Chest", MeshShape::Sphere, {0.26f, 0.28f, 0.12f}, {0.f, 0.22f, 0.16f}, {}, patch},
        {"Head", MeshShape::Sphere, glm::vec3(0.36f), head, {}, fur},
        {"Muzzle", MeshShape::Sphere, {0.2f, 0.14f, 0.2f}, head + glm::vec3(0.f, -0.05f, 0.15f), {}, patch},
        {"Nose", MeshShape::Sphere, glm::vec3(0.07f), head + glm::vec3(0.f, -0.02f, 0.25f), {}, nose},
        {"Tail", MeshShape::Cone, {0.16f, look.tailLength, 0.16f}, {0.f, 0.22f, -0.26f}, {-120.f, 0.f, 0.f}, fur}};
    for (float side : {-1.f, 1.f}) {
        const glm::vec3 at = head + glm::vec3(side * 0.11f, 0.16f, -0.02f);
        if (look.roundEars)
            body.push_back({"Ear", MeshShape::Sphere, {0.13f, 0.13f, 0.06f}, at, {}, ear});
        else
            body.push_back({"Ear",
                            MeshShape::Cone,
                            {0.12f, look.earHeight, 0.07f},
                            at + glm::vec3(0.f, look.earHeight * 0.3f, 0.f),
                            {0.f, 0.f, -side * 12.f},
                            ear});
        if (look.tusks)
            body.push_back({"Tusk",
                            MeshShape::Cone,
                            {0.04f, 0.09f, 0.04f},
                            head + glm::vec3(side * 0.07f, -0.04f, 0.23f),
                            {},
                            Paint(world, "Tusk", Rgb(255, 255, 255))});
    }
    if (model == "Fox")  // the white tip of the brush
        body.push_back({"TailTip", MeshShape::Sphere, glm::vec3(0.1f), {0.f, 0.32f, -0.42f}, {}, patch});
    AddEyes(body, eye, head, 0.18f, 0.07f);
    return body;
}

// A sheep: a cloud of wool around a dark face with pink nose.
Body SheepBody(eng::World& world) {
    using eng::MeshShape;
    eng::Material* wool = Paint(world, "SheepWool", Rgb(250, 250, 246));
    eng::Material* face = Paint(world, "SheepFace", Rgb(58, 51, 80));
    eng::Material* nose = Paint(world, "SheepNose", Rgb(255, 179, 193));
    eng::Material* eye = Paint(world, "SheepEyes", Rgb(255, 255, 255));
    const glm::vec3 head{0.f, 0.42f, 0.2f};
    Body body{{"Wool", MeshShape::Sphere, {0.5f, 0.4f, 0.5f}, {0.f, 0.25f, -0.02f}, {}, wool},
              {"WoolTop", MeshShape::Sphere, {0.34f, 0.26f, 0.34f}, {0.05f, 0.45f, -0.08f}, {}, wool},
              {"WoolSide", MeshShape::Sphere, {0.26f, 0.24f, 0.26f}, {-0.16f, 0.36f, -0.04f}, {}, wool},
              {"Face", MeshShape::Sphere, {0.22f, 0.26f, 0.2f}, head, {}, face},
              {"Tuft", MeshShape::Sphere, {0.18f, 0.1f, 0.16f}, head + glm::vec3(0.f, 0.12f, -0.02f), {}, wool},
              {"Nose", MeshShape::Sphere, {0.08f, 0.05f, 0.05f}, head + glm::vec3(0.f, -0.06f, 0.09f), {}, nose},
              {"LegL", MeshShape::Cylinder, {0.07f, 0.14f, 0.07f}, {-0.1f, 0.02f, 0.05f}, {}, face},
              {"LegR", MeshShape::Cylinder, {0.07f, 0.14f, 0.07f}, {0.1f, 0.02f, 0.05f}, {}, face}};
    AddEyes(body, eye, head, 0.11f, 0.05f);
    return body;
}

const eng::Color kCharacterColors[] = {Rgb(255, 220, 90), Rgb(120, 200, 255), Rgb(255, 140, 120), Rgb(150, 230, 140),
                                       Rgb(210, 150, 255), Rgb(255, 170, 220), Rgb(250, 250, 250), Rgb(90, 90, 110)};

eng::Color Darker(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.f}; }

}  // namespace

std::vector<const eng::Prefab*> CreatePlayerTemplates(eng::World& world, int characterCount) {
    std::vector<const eng::Prefab*> list;
    eng::Material* skin = SharedMaterial(world, "PlayerSkin", Rgb(255, 225, 200));
    eng::Material* eyes = SharedMaterial(world, "PlayerEyes", Rgb(43, 34, 64));
    for (int i = 1; i <= characterCount; ++i) {
        const std::string name = "Character" + std::to_string(i);
        const eng::Color color = kCharacterColors[(i - 1) % static_cast<int>(std::size(kCharacterColors))];
        const Body body = PersonBody(SharedMaterial(world, name + "_Body", color), skin,
                                     SharedMaterial(world, name + "_Accent", Darker(color, 0.6f)), eyes);
        list.push_back(world.resources().AddPrefab(
            name,
            [name, body](eng::World& w) {
                eng::GameObject* root = w.CreateGameObject(name);
                root->setTag("Player");
                auto* player = root->AddComponent<PlayerUnit>();
                AddUnitBody(root, kPlayerClips);
                player->DctLandSquash = AddLandSquash(AddBody(w, root->transform(), body));
                return root;
            },
            "Prefabs/Players/" + name));
    }
    return list;
}

void RegisterEnemyTemplates(eng::World& world, const std::vector<std::string>& models) {
    for (const std::string& model : models) {
        const Body body = AnimalBody(world, model);
        for (int theme = 1; theme <= 7; ++theme) {
            const std::string name = "Theme" + std::to_string(theme) + "_" + model;
            world.resources().AddPrefab(
                name,
                [name, body](eng::World& w) {
                    eng::GameObject* root = w.CreateGameObject(name);
                    root->setTag("Enemy");
                    auto* enemy = root->AddComponent<EnemyUnit>();
                    AddUnitBody(root, kIdleClips);
                    enemy->DctLandSquash = AddLandSquash(AddBody(w, root->transform(), body));
                    return root;
                },
                "Prefabs/Enemies/Theme" + std::to_string(theme) + "/" + model);
        }
    }
}

// Each model yields two sprites, such as "Fox" and "Fox_Freeze", and the sprite name is also the
// last part of its path, so a new model needs both images.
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
    const Body body = SheepBody(world);
    return world.resources().AddPrefab(
        "Sheep",
        [body](eng::World& w) {
            eng::GameObject* root = w.CreateGameObject("Sheep");
            root->setTag("Sheep");
            auto* sheep = root->AddComponent<SheepUnit>();
            AddUnitBody(root, kIdleClips);
            sheep->DctLandSquash = AddLandSquash(AddBody(w, root->transform(), body));
            return root;
        },
        "Prefabs/Units/Sheep");
}

std::vector<RaceUnit*> PlaceRacers(eng::World& world, eng::Transform* parent, int count) {
    const eng::Color colors[] = {Rgb(230, 70, 70), Rgb(70, 120, 230), Rgb(80, 200, 100), Rgb(240, 200, 60),
                                 Rgb(170, 90, 210), Rgb(240, 140, 40)};
    eng::Material* face = SharedMaterial(world, "RacerFace", Rgb(255, 225, 200));
    eng::Material* eyes = SharedMaterial(world, "RacerEyes", Rgb(43, 34, 64));
    std::vector<RaceUnit*> racers;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Racer" + std::to_string(i + 1);
        const eng::Color color = colors[i % static_cast<int>(std::size(colors))];
        const Body body = PersonBody(SharedMaterial(world, name + "_Body", color), face,
                                     SharedMaterial(world, name + "_Cap", Darker(color, 0.7f)), eyes);
        // Hidden and apart until a race takes them from the pool.
        eng::GameObject* root = world.CreateGameObject(name, parent);
        root->transform()->setLocalPosition({-10.f - 2.f * static_cast<float>(i), -20.f, 0.f});
        root->SetActive(false);
        root->setTag("Racer");
        auto* racer = root->AddComponent<RaceUnit>();
        racers.push_back(racer);
        AddUnitBody(root, kRacerClips);
        racer->DctLandSquash = AddLandSquash(AddBody(world, root->transform(), body));
    }
    return racers;
}

}  // namespace scene
