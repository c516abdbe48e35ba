/*
 * Connects a world to its service back ends and adds the objects that use them. SetUpServices runs
 * first and fills the world's ServiceBackends record with the clock, the player name, the
 * achievements asset, the event recorder and the notification sink. BuildServicesScene then
 * creates the manager objects and, when the scene has a lobby, two buttons that open the
 * achievements and leaderboard screens. The two functions share nothing but that record, and the
 * second fills in the asset text itself if the first was not called.
 */
#include "app/ServicesScene.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/GameScene.h"
#include "data/TableAssets.h"
#include "platform/Presentation.h"
#include "platform/ServiceBackends.h"
#include "platform/analytics/EventRecorder.h"
#include "platform/gameservices/LocalGameServices.h"
#include "platform/notifications/DesktopNotifications.h"
#include "services/AnalyticsManager.h"
#include "services/AttributionController.h"
#include "services/GameServicesReporter.h"
#include "services/GameSetting.h"
#include "services/NotificationManager.h"
#include "services/SocialAnalyticsController.h"
#include "services/SocialManager.h"
#include "services/StatsController.h"
#include "ui/GameUIManager.h"

namespace {

constexpr const char* kGameServicesAsset = "GameServicesAsset.json";

// Milliseconds since the Unix epoch. It follows the system clock, so the value can jump when that
// clock is adjusted; do not use it to measure short intervals.
long long WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Tries the password database for the real user id, then the USER variable, then a fixed word, so
// the result is never empty. The found name points into buf, and returning it as a std::string
// copies it before the buffer goes away.
std::string OsUserName() {
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "player";
}

// Finds a sprite by path or registers it, so repeated calls do not add it twice. The name is what
// follows the last slash: "Image/UI/Coin" gives "Coin". A path with no slash is its own name,
// because npos + 1 wraps to 0.
const eng::Sprite* SceneSprite(eng::World& world, const std::string& path) {
    if (const eng::Sprite* s = world.resources().LoadSprite(path)) return s;
    return world.resources().AddSprite(path.substr(path.rfind('/') + 1), path);
}

// A lobby button that runs one operation of the game-services manager: its icon, with its
// word under it on the badge's rim.
void ServiceButton(eng::World& world, eng::Transform* parent, const std::string& name, const std::string& caption,
                   glm::vec2 pos, const char* sprite, void (VexorLab::SocialManager::*show)()) {
    eng::GameObject* go = eng::CreateUiNode(world, name, parent, pos, {120.f, 120.f});
    go->AddComponent<eng::Image>()->sprite = SceneSprite(world, sprite);
    eng::GameObject* label = eng::CreateUiNode(world, "Caption", go->transform(), {0.f, -58.f}, {150.f, 40.f});
    auto* text = label->AddComponent<eng::Text>();
    text->text = caption;
    text->fontSize = 28;
    // The manager is looked up at each click rather than captured, so the button holds no pointer
    // that could outlive it, and a click does nothing while no manager exists.
    go->AddComponent<eng::Button>()->onClick.push_back([show] {
        if (VexorLab::SocialManager* social = VexorLab::SocialManager::Instance()) (social->*show)();
    });
}

}  // namespace

// The reference stays valid after the call: it names either the shipped asset or a static built
// once. The reason a shipped asset could not be had is dropped here.
const VexorLab::GameSetting& ShippedGameSetting() {
    // The settings asset the advert layer reads; without it the local SDKs start keyless.
    static const VexorLab::GameSetting fallback = [] {
        VexorLab::GameSetting s;
        s.BuildTarget = VexorLab::GameSetting::Target::PRODUCTION;
        s.SharedInfo = VexorLab::GameSettingSharedInfo{};
        return s;
    }();
    std::string error;
    const VexorLab::GameSetting* shipped = VexorLab::GameSetting::Shipped(&error);
    return shipped ? *shipped : fallback;
}

// Writes into the record the world already holds, so values from an earlier call are replaced. The
// recorder is cleared first, which means each path that does not open a usable log leaves the
// world without one.
void SetUpServices(eng::World& world, const ServiceSetup& setup, std::string* message) {
    eng::ServiceBackends& services = world.Statics<eng::ServiceBackends>();
    services.wallClockMs = WallClockMs;
    services.userName = OsUserName();
    services.gameServicesAsset = Vexor53::ShippedAssetText(kGameServicesAsset);
    services.recorder.reset();
    // Recording needs both the caller's flag and the stored setting. An unset setting reads as 1,
    // so a new profile records until a 0 is stored.
    const bool wanted = setup.recordAnalytics && world.prefs().GetInt(kAnalyticsSettingKey, 1) != 0;
    const std::string& path = world.prefs().path();
    if (wanted && !path.empty()) {
        std::string problem;
        std::shared_ptr<eng::EventLog> log = eng::EventLog::OpenFile(path, eng::EventLog::kDefaultCap, &problem);
        // Appended on a line of its own, so a message the caller already collected is kept. A null
        // message drops the text.
        if (!problem.empty() && message) *message += (message->empty() ? "" : "\n") + problem;
        if (log->usable()) services.recorder = std::make_shared<eng::EventRecorder>(log, WallClockMs);
    }
    // Without the flag the notifications back end is left as it was; it is not reset like the
    // recorder.
    if (setup.desktopNotifications) {
        services.notifications =
            std::make_shared<eng::DesktopNotifications>(eng::DBusNotificationSink(world.application().productName));
    }
}

void BuildServicesScene(eng::World& world, GameScene& scene) {
    // Held for the whole function, so the fields assigned after each AddComponent, such as the
    // analytics settings, are filled in while the scene is still under construction.
    eng::World::ConstructionScope scope(world);
    eng::ServiceBackends& services = world.Statics<eng::ServiceBackends>();
    // A scene built without SetUpServices still knows its achievements.
    if (services.gameServicesAsset.empty()) services.gameServicesAsset = Vexor53::ShippedAssetText(kGameServicesAsset);

    eng::GameObject* analytics = world.CreateGameObject("VexorLab.AnalyticsManager");
    auto* manager = analytics->AddComponent<VexorLab::AnalyticsManager>();
    manager->GameSetting = &ShippedGameSetting();
    analytics->AddComponent<VexorLab::AttributionController>()->GetConversionData = true;
    analytics->AddComponent<VexorLab::StatsController>();
    analytics->AddComponent<VexorLab::SocialAnalyticsController>();

    world.CreateGameObject("VexorLab.SocialManager")->AddComponent<VexorLab::SocialManager>();
    world.CreateGameObject("VexorLab.NotificationManager")->AddComponent<VexorLab::NotificationManager>();
    world.CreateGameObject("GameServicesReporter")->AddComponent<GameServicesReporter>();

    GameUIManager* ui = scene.ui.get();
    // A scene without a UI still gets its managers; only the buttons and their sprites are
    // skipped.
    eng::GameObject* lobby = ui ? ui->GoTitleUI.get() : nullptr;
    if (lobby) {
        // The lobby's parent, not the lobby itself: a panel placed there is a sibling and does not
        // vanish when the lobby is hidden.
        services.panelParent = lobby->transform()->parent();
        // Down the right edge under the settings, clear of the banner.
        ServiceButton(world, lobby->transform(), "AchievementsBtn", "TROPHY", {460.f, 700.f},
                      eng::LocalGameServices::kTrophySprite, &VexorLab::SocialManager::ShowAchievementsUI);
        ServiceButton(world, lobby->transform(), "LeaderboardBtn", "BEST", {460.f, 530.f},
                      eng::LocalGameServices::kBestSprite, &VexorLab::SocialManager::ShowLeaderboardUI);
        // Nothing built here shows these pictures. They are registered so that a later lookup by
        // path finds them.
        for (const char* sprite : {eng::LocalGameServices::kFrameSprite, eng::LocalGameServices::kCardSprite,
                                   eng::LocalGameServices::kDoneCardSprite, eng::LocalGameServices::kButtonSprite})
            SceneSprite(world, sprite);
    }
}
