#pragma once
// The service managers as the scene holds them: the analytics manager with its attribution
// and progression back ends and the social activations on one object, the game-services
// and notification managers, the reporter that feeds the game services, and two lobby
// buttons for the achievements and leaderboard screens. Also the back ends of a world:
// where events are recorded, the wall clock, the local player and the notifications.
#include <string>

#include "platform/World.h"

namespace VexorLab {
class GameSetting;
}
struct GameScene;

struct ServiceSetup {
    // Events go beside the world's progress store when it is kept in a file (a store in
    // memory records nothing), unless the player turned recording off: play
    // --no-analytics, or the stored setting.
    bool recordAnalytics = true;
    // The desktop's notification service instead of the log.
    bool desktopNotifications = false;
};

// The stored setting that turns analytics recording off when 0.
inline constexpr const char* kAnalyticsSettingKey = "s22analytics";

// Chooses the world's service back ends; call after the world's progress store is set and
// before the scene is built. Problems are explained in *message (the game plays on).
void SetUpServices(eng::World& world, const ServiceSetup& setup, std::string* message);

// The settings asset the game ships with.
const VexorLab::GameSetting& ShippedGameSetting();

// Adds the service objects to a scene under construction.
void BuildServicesScene(eng::World& world, GameScene& scene);
