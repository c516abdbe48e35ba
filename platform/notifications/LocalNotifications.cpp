/*
 * Picks the back end that shows the current world's notifications and supplies the fallback, which
 * writes each request to the log as one line of text.
 */
#include "platform/notifications/LocalNotifications.h"

#include "platform/Log.h"
#include "platform/ServiceBackends.h"
#include "platform/World.h"

namespace eng {

std::string LocalNotifications::Describe(const NotificationRequest& r) {
    // The delay is in milliseconds and prints as rounded whole seconds, so 400 ms shows as 0.
    const double seconds = static_cast<double>(r.delay.count()) / 1000.0;
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.0f", seconds);
    return "\"" + r.title + "\": \"" + r.text + "\" (in " + delay + " s)";
}

void LoggedNotifications::Send(const NotificationRequest& request) {
    Log::Info("notification (no desktop notification service): " + LocalNotifications::Describe(request));
}

NotificationBackend& LocalNotifications::Get() {
    if (NotificationBackend* b = Services().notifications.get()) return *b;
    return World::Current().Statics<LoggedNotifications>();
}

}  // namespace eng
