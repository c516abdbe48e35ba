#pragma once
// The local back ends behind the service SDKs of one world, chosen by the application
// before the scene is built: where analytics events go, the wall clock, the local
// player's name and the desktop's notification service. A world nobody configured
// records nothing, knows the time as 0 and logs its notifications.
#include <functional>
#include <memory>
#include <string>

#include "platform/Object.h"

namespace eng {

class EventRecorder;
class Transform;
class NotificationBackend;

struct ServiceBackends {
    std::shared_ptr<EventRecorder> recorder;
    std::function<long long()> wallClockMs;
    std::string userName = "player";
    std::shared_ptr<NotificationBackend> notifications;
    // The game-services definitions (achievements and leaderboards) as JSON text; empty
    // text is a missing asset.
    std::string gameServicesAsset;
    // Where the game-services screens are drawn (a canvas); none puts them at the root.
    Ref<Transform> panelParent;

    long long NowMs() const { return wallClockMs ? wallClockMs() : 0; }
};

// The current world's back ends.
ServiceBackends& Services();

}  // namespace eng
