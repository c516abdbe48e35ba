#pragma once
// Local notifications in a browser page: the page keeps what the game schedules (with the
// profile, so a reload keeps it) and shows each through the browser's notifications when it
// is due, while the page is open or hidden (web/notifications.js). The game only hands them
// over; a page whose notifications are refused or missing logs them.
#include "platform/notifications/LocalNotifications.h"

class PageNotifications : public eng::NotificationBackend {
public:
    void Initialize(bool cancelPendingNotifications) override;
    std::string AppOpenedBy() override { return "launcher"; }
    void Send(const eng::NotificationRequest& request) override;
};
