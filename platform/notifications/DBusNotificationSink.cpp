/*
 * Delivers notifications to the desktop's notification service over the D-Bus session bus. The
 * sink returned at the end shares one notifier, which connects at the first request and keeps the
 * connection for later ones. Each request becomes a method call that waits for its reply; false
 * tells the caller that delivery was not confirmed. After a failed connection the next request
 * tries again. The notifier has no lock of its own, so calls must not overlap.
 */
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/Log.h"
#include "platform/notifications/DesktopNotifications.h"

namespace eng {

namespace {

// Only the session bus that is already there: libdbus would otherwise try to start one
// through X11, which a game must not do behind the player's back.
std::string SessionBusAddress() {
    // An empty variable counts as unset, here and below.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        // The path is used only if a socket exists there: a runtime directory of /run/user/1000
        // gives unix:path=/run/user/1000/bus.
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
    }
    return "";
}

// Used by the notification worker only.
class DBusNotifier {
public:
    DBusNotifier(std::string appName, int timeoutMs) : appName_(std::move(appName)), timeoutMs_(timeoutMs) {}
    // A private connection must be closed before its last reference is released.
    ~DBusNotifier() {
        if (conn_) {
            dbus_connection_close(conn_);
            dbus_connection_unref(conn_);
        }
    }
    // A copy would close and release the same connection a second time.
    DBusNotifier(const DBusNotifier&) = delete;
    DBusNotifier& operator=(const DBusNotifier&) = delete;

    // Blocks the calling thread for up to timeoutMs_ while it waits for the reply.
    bool Notify(const NotificationRequest& r) {
        if (!Connect()) return false;
        DBusMessage* msg =
            dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications", "Notify");
        if (!msg) return false;
        // libdbus takes the address of each value, and for a string the address of a char pointer,
        // so the arguments need named variables.
        const char* app = appName_.c_str();
        const dbus_uint32_t replaces = 0;
        // The large icon wins over the small one. The string must stay alive while iconText points
        // into it.
        const std::string icon = r.largeIcon.value_or(r.smallIcon.value_or(""));
        const char* iconText = icon.c_str();
        const char* summary = r.title.c_str();
        const char* body = r.text.c_str();
        const dbus_int32_t expire = -1;
        DBusMessageIter args, actions, hints;
        dbus_message_iter_init_append(msg, &args);
        // The order of the appends makes the signature susssasa{sv}i, which the service expects. A
        // failed step stops the later ones, and the unfinished message is released unsent.
        bool built = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &iconText) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
        // Actions and hints are opened and closed at once: they are empty but must be present for
        // the signature to match.
        built = built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
                dbus_message_iter_close_container(&args, &actions);
        built = built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                dbus_message_iter_close_container(&args, &hints);
        built = built && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
        if (!built) {
            dbus_message_unref(msg);
            return false;
        }
        DBusError err;
        dbus_error_init(&err);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(conn_, msg, timeoutMs_, &err);
        // Sending does not take over our reference, so it is released whether or not a reply came.
        dbus_message_unref(msg);
        if (!reply) {
            Report(std::string("the notification service did not take a notification: ") +
                   (err.message ? err.message : "no answer"));
            dbus_error_free(&err);
            // A timeout or an error reply keeps the connection; only a lost one is dropped, so
            // that the next Connect opens a new one.
            if (!dbus_connection_get_is_connected(conn_)) Drop();
            return false;
        }
        dbus_message_unref(reply);
        // A success lets the next failure be logged again.
        reported_ = false;
        return true;
    }

private:
    bool Connect() {
        if (conn_) return true;
        const std::string address = SessionBusAddress();
        if (address.empty()) {
            Report("no session bus");
            return false;
        }
        DBusError err;
        dbus_error_init(&err);
        // Private because this class closes the connection itself, which libdbus forbids for
        // shared ones.
        conn_ = dbus_connection_open_private(address.c_str(), &err);
        if (conn_) {
            // Otherwise libdbus could end the whole process when the bus goes away.
            dbus_connection_set_exit_on_disconnect(conn_, FALSE);
            // Opening a connection directly does not register it, and the bus accepts no other
            // calls before that. On failure Drop clears conn_, so the check below reports both
            // kinds of failure.
            if (!dbus_bus_register(conn_, &err)) Drop();
        }
        if (!conn_) {
            Report(std::string("cannot reach the session bus: ") + (err.message ? err.message : "unknown error"));
            dbus_error_free(&err);
            return false;
        }
        return true;
    }
    // Needs an open connection; clearing the pointer is what makes Connect start over.
    void Drop() {
        dbus_connection_close(conn_);
        dbus_connection_unref(conn_);
        conn_ = nullptr;
    }
    // Said once until a notification goes through again.
    void Report(const std::string& why) {
        if (reported_) return;
        reported_ = true;
        Log::Warning("desktop notifications: " + why + "; notifications are written to the log instead");
    }

    std::string appName_;
    int timeoutMs_;
    DBusConnection* conn_ = nullptr;
    bool reported_ = false;
};

}  // namespace

DesktopNotifications::Sink DBusNotificationSink(const std::string& appName, int timeoutMs) {
    // Set up before the first connection, because the sink is used on a worker thread.
    dbus_threads_init_default();
    // Copies of the sink share this notifier, and the last one to go closes the connection.
    auto notifier = std::make_shared<DBusNotifier>(appName, timeoutMs);
    return [notifier](const NotificationRequest& request) { return notifier->Notify(request); };
}

}  // namespace eng
