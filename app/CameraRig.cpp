#include "app/CameraRig.h"

#include <array>
#include <cmath>
#include <string>

#include "presentation/GameCameraManager.h"

namespace {

// Per theme (meadow, desert, forest, beach, volcano, snowfield, candy town): the sky behind
// the road, and the land far below it that the picture's pieces are made of.
constexpr std::array<eng::Color, kThemeCount> kGradientColors{{
    {0.47f, 0.76f, 0.98f, 1.f},
    {0.42f, 0.70f, 0.92f, 1.f},
    {0.52f, 0.74f, 0.86f, 1.f},
    {0.40f, 0.80f, 0.95f, 1.f},
    {0.55f, 0.28f, 0.30f, 1.f},
    {0.70f, 0.82f, 0.95f, 1.f},
    {0.80f, 0.62f, 0.92f, 1.f},
}};
constexpr std::array<eng::Color, kThemeCount> kImageColors{{
    {0.42f, 0.72f, 0.36f, 1.f},
    {0.86f, 0.44f, 0.22f, 1.f},
    {0.20f, 0.48f, 0.30f, 1.f},
    {0.15f, 0.62f, 0.72f, 1.f},
    {0.32f, 0.20f, 0.20f, 1.f},
    {0.90f, 0.95f, 1.00f, 1.f},
    {1.00f, 0.72f, 0.82f, 1.f},
}};

// Camera-local placement of the sky and of the picture. The sky is one quad leaning back,
// its top edge near the road and its foot far beyond it: the haze, which thickens with
// distance, shades it from the theme's colour above to a pale horizon below. The picture's
// rotation undoes the in-game pitch, so its pieces lie level and scroll along the camera's
// level forward; where the land runs behind the leaning sky, the sky hides it, so the
// horizon keeps its place on screen while the land creeps towards the viewer.
constexpr glm::vec3 kSkyTop{0.f, 8.f, 30.f};
constexpr glm::vec3 kSkyFoot{0.f, -8.f, 120.f};
constexpr float kSkyWidth = 60.f;
constexpr glm::vec3 kPictureLocalPosition{0.f, 0.f, 60.f};
constexpr float kPieceWidth = 48.f;

// A few flat clouds high in the sky, in front of it and behind the road (camera-local: the
// in-game view's half-height is 5.5, the road lies within about twenty units).
struct Cloud {
    glm::vec3 position;
    glm::vec3 size;
};
constexpr Cloud kClouds[] = {
    {{-3.6f, 3.2f, 44.f}, {2.6f, 0.32f, 1.f}}, {{-2.9f, 3.38f, 44.2f}, {1.4f, 0.36f, 1.f}},
    {{3.3f, 3.0f, 45.f}, {3.f, 0.3f, 1.f}},    {{4.1f, 3.16f, 45.2f}, {1.5f, 0.34f, 1.f}},
    {{8.5f, 3.3f, 45.f}, {2.6f, 0.3f, 1.f}},   {{-8.8f, 3.05f, 45.f}, {2.8f, 0.3f, 1.f}},
};
// Brighter than white, so their shaded undersides still read white; opaque, as see-through
// shapes cost the rasteriser a read of what lies behind them.
constexpr eng::Color kCloudColor{1.7f, 1.7f, 1.75f, 1.f};

// Late-afternoon warmth; the sky's cool ambient fills the shade.
constexpr eng::Color kSunColor{1.f, 0.92f, 0.78f, 1.f};
constexpr float kSunIntensity = 0.66f;

eng::MeshRenderer* AddShape(eng::GameObject* go, eng::MeshShape shape, glm::vec3 size, glm::vec3 offset = {}) {
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->offset = offset;
    return r;
}

// The relief on one piece of land: hills, peaks, boulders and mesas, placed by hand so
// that every piece differs and a window of any shape sees some of each.
struct Relief {
    eng::MeshShape shape;
    glm::vec3 size;
    glm::vec3 position;  // on the piece, y up from the land
};
const std::vector<Relief>& ReliefOfPiece(int piece) {
    using eng::MeshShape;
    static const std::vector<Relief> pieces[3] = {
        {{MeshShape::Sphere, {9.f, 3.f, 7.f}, {-7.f, 0.f, -6.f}},
         {MeshShape::Sphere, {6.f, 2.2f, 5.f}, {5.f, 0.f, 3.f}},
         {MeshShape::Cone, {6.f, 3.5f, 6.f}, {-3.f, 1.75f, 6.f}},
         {MeshShape::Cone, {4.f, 2.5f, 4.f}, {1.f, 1.25f, 7.5f}},
         {MeshShape::Sphere, {1.7f, 1.1f, 1.6f}, {2.f, 0.f, -4.f}},
         {MeshShape::Sphere, {1.4f, 0.9f, 1.3f}, {3.2f, 0.f, -3.f}},
         {MeshShape::Sphere, {1.7f, 1.1f, 1.6f}, {12.f, 0.f, -7.f}},
         {MeshShape::Sphere, {7.f, 2.f, 6.f}, {-14.f, 0.f, 5.f}}},
        {{MeshShape::Cone, {8.f, 4.5f, 8.f}, {8.f, 2.25f, 5.f}},
         {MeshShape::Cone, {5.f, 3.f, 5.f}, {12.f, 1.5f, 8.f}},
         {MeshShape::Sphere, {8.f, 2.5f, 6.f}, {-4.f, 0.f, 2.f}},
         {MeshShape::Sphere, {1.7f, 1.1f, 1.6f}, {-1.f, 0.f, -6.f}},
         {MeshShape::Sphere, {1.4f, 0.9f, 1.3f}, {0.3f, 0.f, -7.f}},
         {MeshShape::Sphere, {1.5f, 1.0f, 1.4f}, {-2.f, 0.f, -8.f}},
         {MeshShape::Box, {3.f, 1.5f, 3.f}, {-12.f, 0.75f, -3.f}},
         {MeshShape::Sphere, {5.f, 1.8f, 4.f}, {3.f, 0.f, 8.f}}},
        {{MeshShape::Box, {4.f, 2.5f, 3.f}, {-5.f, 1.25f, -7.f}},
         {MeshShape::Box, {2.5f, 1.5f, 2.5f}, {-2.5f, 0.75f, -5.f}},
         {MeshShape::Sphere, {10.f, 3.5f, 8.f}, {6.f, 0.f, 4.f}},
         {MeshShape::Sphere, {1.7f, 1.1f, 1.6f}, {1.f, 0.f, 0.f}},
         {MeshShape::Sphere, {1.4f, 0.9f, 1.3f}, {-0.5f, 0.f, 1.5f}},
         {MeshShape::Cone, {7.f, 4.f, 7.f}, {-11.f, 2.f, 6.f}},
         {MeshShape::Sphere, {4.f, 1.5f, 4.f}, {-6.f, 0.f, 8.f}},
         {MeshShape::Sphere, {1.8f, 1.2f, 1.7f}, {13.f, 0.f, -8.f}}},
    };
    return pieces[piece % 3];
}

}  // namespace

void TurnInGameFramingAlongRoad(GameCameraManager& camera) {
    const glm::vec3 yaw{0.f, kRoadViewYaw, 0.f};
    const glm::quat turn = eng::EulerToQuat(yaw);
    camera.InGameTargetPosition = turn * camera.InGameTargetPosition;
    camera.InGameTargetEulerAngle += yaw;
    // A little closer, so the units read at a glance, and the character below the middle of
    // the view, so more of the road ahead shows than of the road behind.
    camera.InGameOrthographCamSize = kInGameCamSize;
    const glm::vec3 up = eng::EulerToQuat(camera.InGameTargetEulerAngle) * glm::vec3(0.f, 1.f, 0.f);
    camera.InGameTargetPosition += up * kInGameLookAhead;
}

void TurnLobbyFramingAlongRoad(GameCameraManager& camera) {
    const glm::vec3 yaw{0.f, kRoadViewYaw, 0.f};
    camera.LobbyTargetPosition = eng::EulerToQuat(yaw) * camera.LobbyTargetPosition;
    camera.LobbyTargetEulerAngle += yaw;
    camera.LobbyOrthographCamSize = kLobbyCamSize;
    const glm::vec3 up = eng::EulerToQuat(camera.LobbyTargetEulerAngle) * glm::vec3(0.f, 1.f, 0.f);
    camera.LobbyTargetPosition += up * kLobbyLookAhead;
}

ThemeMaterials CreateThemeMaterials(eng::World& world) {
    ThemeMaterials out;
    // The index counts from 0 but the names count from 1: i = 0 yields "BgGradient_Theme1" and
    // "BgImg_Theme1".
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

        eng::GameObject* sun = world.CreateGameObject("Sun", camGo->transform());
        sun->transform()->setLocalEulerAngles(kSunEulerInView);
        auto* light = sun->AddComponent<eng::Light>();
        light->color = kSunColor;
        light->intensity = kSunIntensity;

        eng::GameObject* gradient = world.CreateGameObject("BgGradient", camGo->transform());
        const glm::vec3 rise = kSkyTop - kSkyFoot;
        gradient->transform()->setLocalPosition((kSkyTop + kSkyFoot) * 0.5f);
        // Laid with its face up (its rows run from the top edge down to the foot), so the
        // sky catches the light from above.
        gradient->transform()->setLocalEulerAngles({glm::degrees(std::atan2(-rise.z, -rise.y)), 0.f, 0.f});
        mng->GoBgGradient = gradient;
        mng->RenderBgGradient = AddShape(gradient, eng::MeshShape::Quad, {kSkyWidth, glm::length(rise), 1.f});

        // The land shows in both framings, so the lobby too stands in the theme's country;
        // only the clouds are the in-game picture: in the lobby's closer view they would
        // crowd the controls along the top.
        eng::GameObject* picture = world.CreateGameObject("BgLand", camGo->transform());
        picture->transform()->setLocalPosition(kPictureLocalPosition);
        picture->transform()->setLocalEulerAngles({-mng->InGameTargetEulerAngle.x, 0.f, 0.f});
        eng::GameObject* clouds = world.CreateGameObject("BgImg", camGo->transform());
        eng::Material* cloud = world.resources().AddMaterial("BgCloud", kCloudColor);
        int c = 0;
        for (const Cloud& puff : kClouds) {
            eng::GameObject* part = world.CreateGameObject("Cloud" + std::to_string(c++), clouds->transform());
            part->transform()->setLocalPosition(puff.position);
            AddShape(part, eng::MeshShape::Sphere, puff.size)->setSharedMaterial(cloud);
        }
        mng->GoBgImg = clouds;

        const float len = GameCameraManager::kBgPieceLength;
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* piece = world.CreateGameObject("BgPiece" + std::to_string(i), picture->transform());
            piece->transform()->setLocalPosition({0.f, 0.f, len * static_cast<float>(i - 1)});
            AddShape(piece, eng::MeshShape::Plane, {kPieceWidth, 1.f, len});
            // The relief takes the piece's material with it: one colour per theme, the
            // light and the haze give it its form.
            int n = 0;
            for (const Relief& relief : ReliefOfPiece(i)) {
                eng::GameObject* part = world.CreateGameObject("Relief" + std::to_string(n++), piece->transform());
                part->transform()->setLocalPosition(relief.position);
                AddShape(part, relief.shape, relief.size);
            }
            mng->TransBgList.emplace_back(piece->transform());
        }
    }
    return camGo->GetComponent<GameCameraManager>();
}
