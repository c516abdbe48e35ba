/*
 * Declares the queued entry and the singleton that owns the queue. AddNotification only stores an
 * entry until focus is lost, while SendNotification skips the list and goes to the backend at
 * once.
 */
#pragma once
// Local notifications: queued while the game has focus, handed to the notifications
// package when it loses focus, and cancelled (those not yet fired) when focus returns.
#include <optional>
#include <string>
#include <vector>

#include "library/VexorLab/MonoSingleton.h"
#include "platform/notifications/LocalNotifications.h"

namespace VexorLab {

// Owns copies of its strings, so it can wait in the list after the caller's have gone.
struct NotificatinoInfor {
    std::string Text;
    // Passed on unchanged when the entry is sent, with no deduction for time in the list: one
    // hour, queued ten minutes before focus is lost, is still sent as one hour.
    eng::TimeSpan TimeDelayFromNow{0};
    std::optional<std::string> SmallIcon;
    std::optional<std::string> LargeIcon;
    std::string CustomData;

    NotificatinoInfor(std::string text, eng::TimeSpan timeDelayFromNow,
                      std::optional<std::string> smallIcon = std::nullopt,
                      std::optional<std::string> largeIcon = std::nullopt, std::string customData = "")
        : Text(std::move(text)),
          TimeDelayFromNow(timeDelayFromNow),
          SmallIcon(std::move(smallIcon)),
          LargeIcon(std::move(largeIcon)),
          CustomData(std::move(customData)) {}
};

class NotificationManager : public MonoSingleton<NotificationManager> {
public:
    std::string NotificatinoStatus;
    std::vector<NotificatinoInfor> NotificatinoInforList;

    // Discards entries still in the list whatever the argument is; the flag only goes to the
    // backend.
    void Initialize(bool cancelPendingNotifications = true);
    void AddNotification(const std::string& text, eng::TimeSpan timeDelayFromNow,
                         std::optional<std::string> smallIcon = std::nullopt,
                         std::optional<std::string> largeIcon = std::nullopt, const std::string& customData = "");
    void SendNotification(const NotificatinoInfor& infor);
    void SendNotification(const std::string& title, const std::string& text, eng::TimeSpan timeDelayFromNow,
                          std::optional<std::string> smallIcon = std::nullopt,
                          std::optional<std::string> largeIcon = std::nullopt, const std::string& customData = "");

protected:
    void OnSingletonAwake() override;
    void OnApplicationFocus(bool focused) override;
};

}  // namespace VexorLab
