#include "app/CameraRig.h"

#include <array>
#include <string>

#include "presentation/GameCameraManager.h"

namespace {

// Sky tints behind the road and the colour of the drifting ground below it, per theme.
constexpr std::array<eng::Color, kThemeCount> kGradientColors{{
    {0.55f, 0.80f, 0.98f, 1.f},
    {0.98f, 0.78f, 0.55f, 1.f},
    {0.70f, 0.92f, 0.75f, 1.f},
    {0.45f, 0.40f, 0.70f, 1.f},
    {0.95f, 0.60f, 0.70f, 1.f},
    {0.85f, 0.92f, 1.00f, 1.f},
    {0.25f, 0.22f, 0.35f, 1.f},
}};
constexpr std::array<eng::Color, kThemeCount> kImageColors{{
    {0.90f, 0.95f, 1.00f, 1.f},
    {0.95f, 0.85f, 0.60f, 1.f},
    {0.55f, 0.80f, 0.50f, 1.f},
    {0.60f, 0.55f, 0.80f, 1.f},
    {1.00f, 0.80f, 0.85f, 1.f},
    {0.97f, 0.98f, 1.00f, 1.f},
    {0.45f, 0.35f, 0.40f, 1.f},
}};

// Camera-local placement of the backdrop and of the picture. The picture's rotation undoes
// the in-game pitch, so its pieces lie level and scroll along the world's forward axis.
constexpr glm::vec3 kGradientLocalPosition{0.f, 0.f, 150.f};
constexpr glm::vec3 kGradientSize{40.f, 60.f, 1.f};
constexpr glm::vec3 kPictureLocalPosition{0.f, 0.f, 60.f};
constexpr float kPieceWidth = 40.f;

eng::MeshRenderer* AddShape(eng::GameObject* go, eng::MeshShape shape, glm::vec3 size, glm::vec3 offset = {}) {
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->offset = offset;
    return r;
}

}  // namespace

void TurnInGameFramingAlongRoad(GameCameraManager& camera) {
    const glm::vec3 yaw{0.f, kRoadViewYaw, 0.f};
    const glm::quat turn = eng::EulerToQuat(yaw);
    camera.InGameTargetPosition = turn * camera.InGameTargetPosition;
    camera.InGameTargetEulerAngle += yaw;
}

ThemeMaterials CreateThemeMaterials(eng::World& world) {
    ThemeMaterials out;
    for (int i = 0; i < kThemeCount; ++i) {
        const std::string theme = std::to_string(i + 1);
        out.gradients.push_back(world.resources().AddMaterial("BgGradient_Theme" + theme, kGradientColors[i]));
        out.images.push_back(world.resources().AddMaterial("BgImg_Theme" + theme, kImageColors[i]));
    }
    return out;
}

GameCameraManager* BuildCameraRig(eng::World& world, eng::Transform* parent) {
    eng::GameObject* camGo = nullptr;
    {
        eng::World::ConstructionScope scope(world);
        camGo = world.CreateGameObject("Main Camera", parent);
        camGo->setTag("MainCamera");
        auto* cam = camGo->AddComponent<eng::Camera>();
        cam->orthographic = true;
        cam->nearClip = 0.1f;
        cam->farClip = 200.f;
        cam->backgroundColor = kGradientColors[0];
        auto* mng = camGo->AddComponent<GameCameraManager>();

        eng::GameObject* gradient = world.CreateGameObject("BgGradient", camGo->transform());
        gradient->transform()->setLocalPosition(kGradientLocalPosition);
        mng->GoBgGradient = gradient;
        mng->RenderBgGradient = AddShape(gradient, eng::MeshShape::Quad, kGradientSize);

        eng::GameObject* picture = world.CreateGameObject("BgImg", camGo->transform());
        picture->transform()->setLocalPosition(kPictureLocalPosition);
        picture->transform()->setLocalEulerAngles({-mng->InGameTargetEulerAngle.x, 0.f, 0.f});
        mng->GoBgImg = picture;

        const float len = GameCameraManager::kBgPieceLength;
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* piece = world.CreateGameObject("BgPiece" + std::to_string(i), picture->transform());
            piece->transform()->setLocalPosition({0.f, 0.f, len * static_cast<float>(i - 1)});
            AddShape(piece, eng::MeshShape::Plane, {kPieceWidth, 1.f, len});
            // Drifting cloud banks on each piece; they take the piece's material with it.
            eng::GameObject* clouds = world.CreateGameObject("Clouds", piece->transform());
            AddShape(clouds, eng::MeshShape::Box, {kPieceWidth * 0.6f, 0.4f, len * 0.3f}, {0.f, 0.3f, 0.f});
            mng->TransBgList.emplace_back(piece->transform());
        }
    }
    return camGo->GetComponent<GameCameraManager>();
}
