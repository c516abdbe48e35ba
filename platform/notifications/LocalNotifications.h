#pragma once
// The local-notifications package: what the game hands over, and the world's back end that
// shows it. Scheduling never waits on the desktop; a back end that cannot show a
// notification logs it instead.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace eng {

using TimeSpan = std::chrono::milliseconds;

struct NotificationRequest {
    std::string title;
    std::string text;
    TimeSpan delay{0};
    std::optional<std::string> smallIcon;
    std::optional<std::string> largeIcon;
    std::string customData;
};

class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    // true cancels the notifications scheduled earlier that have not fired.
    virtual void Initialize(bool cancelPendingNotifications) = 0;
    // How the app was last opened.
    virtual std::string AppOpenedBy() = 0;
    virtual void Send(const NotificationRequest& request) = 0;
};

// Writes every notification to the log: for worlds without a desktop.
class LoggedNotifications : public NotificationBackend {
public:
    void Initialize(bool) override {}
    std::string AppOpenedBy() override { return "launcher"; }
    void Send(const NotificationRequest& request) override;
};

class LocalNotifications {
public:
    // The current world's back end (ServiceBackends::notifications), else the log.
    static NotificationBackend& Get();
    static std::string Describe(const NotificationRequest& request);
};

}  // namespace eng
