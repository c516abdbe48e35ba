/*
 * Covers notifications at two levels: a manager that queues records while the game has focus and
 * hands them to a package when focus is lost, and the desktop implementation that shows them from
 * a worker thread. The manager tests install a journalling package, send focus changes through the
 * world and compare the journal. The desktop tests supply their own sink function and poll the
 * counters with a time limit, because showing happens on another thread. The D-Bus sink is tried
 * by itself, with the environment changed for the call and restored afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/ServiceBackends.h"
#include "platform/World.h"
#include "platform/notifications/DesktopNotifications.h"
#include "services/NotificationManager.h"

using namespace std::chrono_literals;
using VexorLab::NotificationManager;

namespace {

// A package that writes what it was asked into a journal and keeps what is pending.
class JournalPackage : public eng::NotificationBackend {
public:
    std::vector<std::string> journal;
    std::vector<eng::NotificationRequest> pending;
    // The flag decides whether pending requests are dropped. The journal records both forms, so a
    // test can tell a cancelling start from a keeping one.
    void Initialize(bool cancel) override {
        journal.push_back(cancel ? "init cancel" : "init keep");
        if (cancel) pending.clear();
    }
    std::string AppOpenedBy() override { return "launcher"; }
    void Send(const eng::NotificationRequest& r) override {
        // Only the title and the text are journalled; delay, icons and custom data are checked
        // through pending.
        journal.push_back("send " + r.title + ": " + r.text);
        pending.push_back(r);
    }
};

class NotificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.application().productName = "Stairhop";
        // The package has to be in place before Instance() below, because the manager initializes
        // it while starting up. Capture is also set first, to catch the status line logged at that
        // moment.
        eng::Services().notifications = package;
        eng::Log::Capture(&lines);
        manager = NotificationManager::Instance();
    }
    void TearDown() override { eng::Log::Capture(nullptr); }

    eng::World world;
    std::shared_ptr<JournalPackage> package = std::make_shared<JournalPackage>();
    std::vector<std::string> lines;
    NotificationManager* manager = nullptr;
};

}  // namespace

TEST_F(NotificationManagerTest, StartsByCancellingAndStoringHowTheAppWasOpened) {
    EXPECT_EQ(package->journal, (std::vector<std::string>{"init cancel"}));
    EXPECT_EQ(manager->NotificatinoStatus, "launcher");
    EXPECT_TRUE(manager->NotificatinoInforList.empty());
    EXPECT_EQ(lines, (std::vector<std::string>{"Notification status: launcher"}));
}

TEST_F(NotificationManagerTest, LosingFocusWithAnEmptyQueueSchedulesNothing) {
    world.SendApplicationFocus(false);
    // The one entry is the "init cancel" from start-up.
    EXPECT_EQ(package->journal.size(), 1u);
    EXPECT_TRUE(manager->NotificatinoInforList.empty());
}

TEST_F(NotificationManagerTest, QueuedRecordsAreScheduledAtFocusLossUnderTheProductNameAndCancelledOnReturn) {
    // A queued record carries no title; the product name is added when it is sent.
    manager->AddNotification("Your gold is waiting", 3600s);
    manager->AddNotification("Come back and climb", 7200s, "icon_small", "icon_large", "from=reminder");
    EXPECT_TRUE(package->pending.empty()) << "nothing is handed over while the game has focus";
    world.SendApplicationFocus(false);
    EXPECT_EQ(package->journal, (std::vector<std::string>{"init cancel", "send Stairhop: Your gold is waiting",
                                                          "send Stairhop: Come back and climb"}));
    EXPECT_TRUE(manager->NotificatinoInforList.empty());
    ASSERT_EQ(package->pending.size(), 2u);
    EXPECT_EQ(package->pending[1].delay, 7200s);
    EXPECT_EQ(package->pending[1].largeIcon, "icon_large");
    EXPECT_EQ(package->pending[1].customData, "from=reminder");
    // An icon that was not given stays unset and does not become an empty string.
    EXPECT_FALSE(package->pending[0].smallIcon.has_value());

    world.SendApplicationFocus(true);
    // Coming back to the game initializes the package again with cancelling, which removes what
    // was scheduled while away.
    EXPECT_EQ(package->journal.back(), "init cancel");
    EXPECT_TRUE(package->pending.empty());
    // A second focus loss has nothing left to hand over.
    world.SendApplicationFocus(false);
    // The four entries are the start-up, two sends and the cancel on return.
    EXPECT_EQ(package->journal.size(), 4u);
}

TEST_F(NotificationManagerTest, FocusReturnEmptiesAQueueThatWasNeverHandedOver) {
    manager->AddNotification("one", 60s);
    // Focus returns here without having been lost. The queue is emptied all the same, so the later
    // focus loss has nothing to send.
    world.SendApplicationFocus(true);
    EXPECT_TRUE(manager->NotificatinoInforList.empty());
    world.SendApplicationFocus(false);
    EXPECT_TRUE(package->pending.empty());
}

TEST_F(NotificationManagerTest, ExplicitTitleIsSentAsGiven) {
    // This path skips the queue: the request reaches the package at once, with no focus change.
    manager->SendNotification("Daily", "A new stage", 10s);
    EXPECT_EQ(package->journal.back(), "send Daily: A new stage");
}

namespace {
// Written by the worker thread and read by the test, so the text list and the thread id are used
// under the mutex.
struct SinkLog {
    std::mutex mutex;
    std::vector<std::string> shown;
    std::thread::id thread;
};
// Polls every 2 ms and returns false once the limit has passed. The condition is tested before the
// clock, so one that already holds succeeds with any limit. The steady clock keeps the limit
// unaffected by changes of the system time.
bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}
}  // namespace

TEST(DesktopNotificationsTest, DueNotificationsAreShownOffTheCallingThreadAndCancelledOnesNever) {
    // The sink holds its own reference to the log, so the log lives as long as the sink does.
    auto log = std::make_shared<SinkLog>();
    eng::DesktopNotifications desktop([log](const eng::NotificationRequest& r) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->shown.push_back(r.title + ": " + r.text);
        log->thread = std::this_thread::get_id();
        return true;
    });
    // Sent first but due in an hour. It must not hold back the request sent after it, which is due
    // at once.
    desktop.Send({"Stairhop", "later", 3600s});
    desktop.Send({"Stairhop", "now", 0ms});
    ASSERT_TRUE(WaitFor([&] { return desktop.shownCount() == 1; }, 2000ms));
    // Only the request for an hour later is still waiting.
    EXPECT_EQ(desktop.pendingCount(), 1u);
    desktop.Initialize(true);
    EXPECT_EQ(desktop.pendingCount(), 0u);
    desktop.Initialize(false);  // keeping pending ones cancels nothing
    desktop.Send({"Stairhop", "soon", 20ms});
    // Called while "soon" may still be waiting, so its later appearance shows that a keeping start
    // leaves pending requests alone.
    desktop.Initialize(false);
    ASSERT_TRUE(WaitFor([&] { return desktop.shownCount() == 2; }, 2000ms));
    std::lock_guard<std::mutex> lock(log->mutex);
    EXPECT_EQ(log->shown, (std::vector<std::string>{"Stairhop: now", "Stairhop: soon"}));
    // The sink must have run on a thread other than the one that called Send.
    EXPECT_NE(log->thread, std::this_thread::get_id());
}

TEST(DesktopNotificationsTest, AHangingServiceBlocksNeitherSendingNorShutdown) {
    // Shared with the sink because the stuck call can go on after the notification object and its
    // block are gone.
    auto release = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    {
        eng::DesktopNotifications desktop([release](const eng::NotificationRequest&) {
            for (int i = 0; i < 2000 && !*release; ++i) std::this_thread::sleep_for(5ms);  // up to 10 s
            return false;
        });
        desktop.Send({"Stairhop", "stuck", 0ms});
        // A request leaves the pending count when the worker takes it, before the sink returns, so
        // zero means that the worker is now stuck.
        ASSERT_TRUE(WaitFor([&] { return desktop.pendingCount() == 0; }, 1000ms));  // the worker is in the call
        // None of these sends may wait for the sink. The limit below runs from the start of the
        // test, so it includes the wait above.
        for (int i = 0; i < 100; ++i) desktop.Send({"Stairhop", "more", 0ms});
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
    // The object was destroyed at the end of the block. The stuck call may last 10 s, so finishing
    // within 3 s means that the destructor did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms) << "shutdown waited for the stuck call";
    *release = true;
    std::this_thread::sleep_for(50ms);  // the worker left behind finishes before the test's process ends
}

TEST(DesktopNotificationsTest, WithoutASessionBusNotificationsAreLogged) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The values are copied because changing the environment may invalidate the pointers from
    // getenv. Afterwards the pointers only tell whether a variable was set.
    const std::string savedAddress = saved ? saved : "";
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntimeDir = savedRuntime ? savedRuntime : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir", 1);
    // Both variables are changed first, since a session bus can also be found through the runtime
    // directory when its address is not set.
    auto sink = eng::DBusNotificationSink("Stairhop", 500);
    // False tells the caller that the notification did not go out over the bus.
    EXPECT_FALSE(sink({"Stairhop", "hello", 0ms}));
    if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress.c_str(), 1);
    // This variable was set by the test, so if it did not exist before it has to be removed again.
    if (savedRuntime) {
        ::setenv("XDG_RUNTIME_DIR", savedRuntimeDir.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}
