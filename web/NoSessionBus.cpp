// A browser has no session bus: every notification the desktop would show is logged
// instead, as on a desktop without a notification service.
#include "platform/notifications/DesktopNotifications.h"

namespace eng {

DesktopNotifications::Sink DBusNotificationSink(const std::string&, int) {
    return [](const NotificationRequest&) { return false; };
}

}  // namespace eng
