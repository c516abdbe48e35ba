#pragma once
// Local notifications on a desktop: a worker thread keeps the scheduled ones and hands each
// to a sink when it is due, so the game never waits on the desktop (a stuck notification
// daemon can hold a call for half a minute). Cancelling drops those not yet shown.
//
// The default sink talks to the freedesktop notification service over the session bus
// (DBusNotificationSink); when there is no such service a notification is logged instead.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/notifications/LocalNotifications.h"

namespace eng {

class DesktopNotifications : public NotificationBackend {
public:
    // Shows one notification; false when it could not be shown (it is then logged).
    using Sink = std::function<bool(const NotificationRequest&)>;

    explicit DesktopNotifications(Sink sink);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void Initialize(bool cancelPendingNotifications) override;
    std::string AppOpenedBy() override { return "launcher"; }
    void Send(const NotificationRequest& request) override;

    size_t pendingCount() const;
    size_t shownCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

// The freedesktop notification service; connects on first use, gives up on a call after
// timeoutMs, and reports false when there is no session bus or no service on it.
DesktopNotifications::Sink DBusNotificationSink(const std::string& appName, int timeoutMs = 2000);

}  // namespace eng
