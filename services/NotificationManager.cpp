/*
 * Collects notifications in a list and sends them to the local-notifications backend in one go
 * when focus is lost. Startup and every return of focus run the same Initialize(true), which
 * empties the list and reads again how the app was opened.
 */
#include "services/NotificationManager.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace VexorLab {

void NotificationManager::OnSingletonAwake() { Initialize(true); }

void NotificationManager::Initialize(bool cancelPendingNotifications) {
    NotificatinoInforList.clear();
    eng::NotificationBackend& package = eng::LocalNotifications::Get();
    package.Initialize(cancelPendingNotifications);
    // Read after the backend is initialised, and replaced on each return of focus.
    NotificatinoStatus = package.AppOpenedBy();
    eng::Log::Info("Notification status: " + NotificatinoStatus);
}

void NotificationManager::AddNotification(const std::string& text, eng::TimeSpan timeDelayFromNow,
                                          std::optional<std::string> smallIcon, std::optional<std::string> largeIcon,
                                          const std::string& customData) {
    NotificatinoInforList.emplace_back(text, timeDelayFromNow, std::move(smallIcon), std::move(largeIcon), customData);
}

void NotificationManager::SendNotification(const NotificatinoInfor& infor) {
    // The title is the application's product name; callers who want another use the overload
    // below.
    SendNotification(world().application().productName, infor.Text, infor.TimeDelayFromNow, infor.SmallIcon,
                     infor.LargeIcon, infor.CustomData);
}

void NotificationManager::SendNotification(const std::string& title, const std::string& text,
                                           eng::TimeSpan timeDelayFromNow, std::optional<std::string> smallIcon,
                                           std::optional<std::string> largeIcon, const std::string& customData) {
    eng::LocalNotifications::Get().Send(eng::NotificationRequest{title, text, timeDelayFromNow, std::move(smallIcon),
                                                                 std::move(largeIcon), customData});
}

void NotificationManager::OnApplicationFocus(bool focused) {
    if (focused) {
        // This also empties the list, so entries added while the game was out of focus are dropped
        // unsent.
        Initialize(true);
        return;
    }
    for (size_t i = 0; i < NotificatinoInforList.size(); ++i) SendNotification(NotificatinoInforList[i]);
    // Cleared after sending, so a second loss of focus doesn't send the same entries twice.
    NotificatinoInforList.clear();
}

}  // namespace VexorLab
