/*
 * Passes cancelling and scheduling straight to the page's Module.notifications object, keeping no
 * state in C++.
 */
#include "web/PageNotifications.h"

#include <emscripten.h>

void PageNotifications::Initialize(bool cancelPendingNotifications) {
    if (cancelPendingNotifications) EM_ASM({ Module.notifications.cancelAll(); });
}

void PageNotifications::Send(const eng::NotificationRequest& request) {
    // UTF8ToString copies each text during the call, so the page keeps no pointer into request.
    EM_ASM({ Module.notifications.schedule(UTF8ToString($0), UTF8ToString($1), $2, UTF8ToString($3)); },
           request.title.c_str(), request.text.c_str(), static_cast<double>(request.delay.count()),
           request.customData.c_str());
}
