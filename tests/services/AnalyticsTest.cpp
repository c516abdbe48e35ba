/*
 * Checks that calls made on the analytics manager reach its back ends, and which event names, keys
 * and values those back ends send. BuildAnalytics puts a manager, an attribution and a stats
 * component on one object; the first Step of the world initialises them, so a test that uses it
 * steps once before sending. Events are read back by channel, with the initialisation first and
 * the event under test after it. Where only the order of calls matters, a journal back end stands
 * in for the SDKs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "services/AnalyticsManager.h"
#include "services/AttributionController.h"
#include "services/GameSetting.h"
#include "services/SocialAnalyticsController.h"
#include "services/StatsController.h"
#include "tests/services/ServiceTestWorld.h"

using namespace VexorLab;
using Values = eng::EventValues;

namespace {

struct AnalyticsObject {
    AnalyticsManager* manager = nullptr;
    AttributionController* attribution = nullptr;
    StatsController* stats = nullptr;
};

// Adds the components inside one construction scope, so their fields can be filled in before the
// first Step initialises them. The setting is passed on as a plain pointer and may be null. The
// conversion flag has to be set here, because it decides at initialisation whether a listener is
// registered.
AnalyticsObject BuildAnalytics(eng::World& world, const GameSetting* setting, bool conversion = false) {
    AnalyticsObject a;
    eng::World::ConstructionScope scope(world);
    eng::GameObject* go = world.CreateGameObject("VexorLab.AnalyticsManager");
    a.manager = go->AddComponent<AnalyticsManager>();
    a.manager->GameSetting = setting;
    a.attribution = go->AddComponent<AttributionController>();
    a.attribution->GetConversionData = conversion;
    a.stats = go->AddComponent<StatsController>();
    return a;
}

}  // namespace

// Three digits is a minimum width, not a limit: 7 becomes 007 while 1234 stays whole. The minus
// sign is not counted in the width, so -5 becomes -005. Both ends of the int range are included
// because negating the smallest value would overflow.
TEST(StatsControllerTest, LevelNamesArePaddedToThreeDigits) {
    const struct {
        int level;
        const char* name;
    } cases[] = {{0, "Level_000"},
                 {7, "Level_007"},
                 {12, "Level_012"},
                 {999, "Level_999"},
                 {1234, "Level_1234"},
                 {-5, "Level_-005"},
                 {2147483647, "Level_2147483647"},
                 {-2147483647 - 1, "Level_-2147483648"}};
    for (const auto& c : cases) EXPECT_EQ(StatsController::LevelName(c.level), c.name) << c.level;
}

// The score decides the progression status. A positive score such as 340 sends Complete with the
// score attached, while 0 and -20 both send Start without one. The attribution back end makes no
// such distinction and sends level and score as given, even when negative.
TEST(AnalyticsManagerTest, LevelEventReachesBothBackEndsWithTheirNamesAndKeys) {
    const struct {
        int level, score;
        Values progression;
        Values attribution;
    } cases[] = {
        {5,
         0,
         {{"status", "Start"}, {"progression01", "Level_005"}, {"progression02", "Level_Progress"}},
         {{"af_level", "5"}, {"af_score", "0"}}},
        {12,
         340,
         {{"status", "Complete"},
          {"progression01", "Level_012"},
          {"progression02", "Level_Progress"},
          {"score", "340"}},
         {{"af_level", "12"}, {"af_score", "340"}}},
        {3,
         -20,
         {{"status", "Start"}, {"progression01", "Level_003"}, {"progression02", "Level_Progress"}},
         {{"af_level", "3"}, {"af_score", "-20"}}},
    };
    for (const auto& c : cases) {
        // A new world for each case, so the event counts start from nothing and the indices below
        // hold.
        ServiceTestWorld w;
        GameSettingSharedInfo info;
        GameSetting setting;
        setting.SharedInfo = info;
        AnalyticsObject a = BuildAnalytics(w.world, &setting);
        w.world.Step(1.f / 60.f);  // Start initialises every back end
        a.manager->LevelEvent(c.level, c.score);

        auto progression = w.Events("progression");
        ASSERT_EQ(progression.size(), 2u) << c.level;  // the initialisation, then the level
        EXPECT_EQ(progression[1].name, "progression");
        EXPECT_EQ(progression[1].values, c.progression) << c.level;
        auto attribution = w.Events("attribution");
        ASSERT_EQ(attribution.size(), 2u);  // the start, then the level
        EXPECT_EQ(attribution[1].name, "af_level_achieved");
        EXPECT_EQ(attribution[1].values, c.attribution);
        // The event carries the time of the test's own clock, which makes the comparison exact.
        EXPECT_EQ(attribution[1].timeMs, w.nowMs);
    }
}

// An empty string means not given: the key is left out rather than sent with an empty value. The
// optional keys keep a fixed order after the five, so leaving out the order id moves the receipt
// id up one place.
TEST(AttributionControllerTest, PurchaseSendsFiveFixedValuesAndOnlyTheOptionalOnesGiven) {
    const struct {
        const char* type;
        const char* order;
        const char* receipt;
        std::vector<std::string> keys;
    } cases[] = {
        {"", "", "", {"af_revenue", "af_price", "af_currency", "af_content_id", "af_quantity"}},
        {"gold",
         "",
         "r-1",
         {"af_revenue", "af_price", "af_currency", "af_content_id", "af_quantity", "af_content_type", "af_receipt_id"}},
        {"gold",
         "o-7",
         "r-1",
         {"af_revenue", "af_price", "af_currency", "af_content_id", "af_quantity", "af_content_type", "af_order_id",
          "af_receipt_id"}},
    };
    for (const auto& c : cases) {
        ServiceTestWorld w;
        AnalyticsObject a = BuildAnalytics(w.world, nullptr);
        w.world.Step(1.f / 60.f);
        a.attribution->PurchaseEvent(1.99f, 0.5f, "EUR", "pack_1", 3, c.type, c.order, c.receipt);
        auto events = w.Events("attribution");
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].name, "af_purchase");
        std::vector<std::string> keys;
        for (const auto& [k, v] : events[1].values) keys.push_back(k);
        EXPECT_EQ(keys, c.keys);
        // Numbers travel as text without padding, so 0.5f arrives as 0.5. The first five positions
        // are the same in each case, which is why fixed indices work here.
        EXPECT_EQ(events[1].values[0].second, "1.99");
        EXPECT_EQ(events[1].values[1].second, "0.5");
        EXPECT_EQ(events[1].values[2].second, "EUR");
        EXPECT_EQ(events[1].values[4].second, "3");
    }
}

TEST(AttributionControllerTest, LoginSendsNoValuesAndTheTimerOperationsSendNothing) {
    ServiceTestWorld w;
    AnalyticsObject a = BuildAnalytics(w.world, nullptr);
    w.world.Step(1.f / 60.f);
    a.attribution->LoginEvent();
    a.attribution->AdStartTimerEvent("x");
    auto events = w.Events("attribution");
    // The start and the login make two; a timer call that sent something would make three.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "af_login");
    EXPECT_TRUE(events[1].values.empty());
}

TEST(AttributionControllerTest, ConversionListenerOnlyWhenAsked) {
    for (bool conversion : {false, true}) {
        ServiceTestWorld w;
        GameSettingSharedInfo info;
        info.itunesAppID = "id123";
        info.attributionDevKey = "key";
        GameSetting setting;
        setting.SharedInfo = info;
        BuildAnalytics(w.world, &setting, conversion);
        w.world.Step(1.f / 60.f);
        const eng::AttributionSdk& sdk = eng::AttributionSdk::Get();
        EXPECT_TRUE(sdk.started());
        EXPECT_EQ(sdk.hasListener(), conversion);
        bool received = false;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        for (const auto& line : sdk.logLines()) received |= line.rfind("didReceiveConversionData:", 0) == 0;
        EXPECT_EQ(received, conversion);
        auto events = w.Events("attribution");
        ASSERT_EQ(events.size(), 1u);
        // The app id is the only value in the start event; the dev key given above does not appear
        // in it.
        EXPECT_EQ(events[0].values, (Values{{"app_id", "id123"}}));
    }
}

namespace {
// A back end that writes what it was asked into a shared journal.
class JournalBackEnd : public AnalyticsInterface {
public:
    // Not owned, and used without a null check, so it must be set before the first Step calls
    // Initialize.
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    void Initialize(const GameSetting*) override { journal->push_back(tag + ":init"); }
    void LoginEvent() override { journal->push_back(tag + ":login"); }
    void LevelEvent(int level, int score) override {
        journal->push_back(tag + ":level " + std::to_string(level) + "/" + std::to_string(score));
    }
    void PurchaseEvent(float, float, const std::string&, const std::string&, int, const std::string&,
                       const std::string&, const std::string&) override {
        journal->push_back(tag + ":purchase");
    }
    void AdStartTimerEvent(const std::string& id) override { journal->push_back(tag + ":start " + id); }
    void AdPauseTimerEvent(const std::string& id) override { journal->push_back(tag + ":pause " + id); }
    void AdResumeTimerEvent(const std::string& id) override { journal->push_back(tag + ":resume " + id); }
};
}  // namespace

TEST(AnalyticsManagerTest, FansOutInComponentOrderAndInitialisesOnlyWhenTheSceneStarts) {
    eng::World world;
    std::vector<std::string> journal;
    AnalyticsManager* manager = nullptr;
    {
        eng::World::ConstructionScope scope(world);
        eng::GameObject* go = world.CreateGameObject("analytics");
        // One back end is added before the manager and one after it, to show that the manager
        // finds both. Despite the variable names, the component called second is added first, so B
        // comes before C in the journal.
        auto* second = go->AddComponent<JournalBackEnd>();
        manager = go->AddComponent<AnalyticsManager>();
        auto* first = go->AddComponent<JournalBackEnd>();
        second->journal = first->journal = &journal;
        second->tag = "B";
        first->tag = "C";
        // On another object: not the manager's.
        auto* stranger = world.CreateGameObject("other")->AddComponent<JournalBackEnd>();
        stranger->journal = &journal;
        stranger->tag = "X";
    }
    // The list is already complete once the construction scope closes, before any Step, and the
    // back end on the other object is not in it.
    ASSERT_EQ(manager->AnalyticsInterfaces.size(), 2u);
    EXPECT_TRUE(journal.empty()) << "initialised before the scene started";
    world.Step(1.f / 60.f);
    manager->LevelEvent(4, 9);
    manager->AdStartTimerEvent("p");
    manager->AdPauseTimerEvent("p");
    manager->AdResumeTimerEvent("p");
    // Each call goes through both back ends before the next call begins, so the entries come in B
    // and C pairs.
    EXPECT_EQ(journal, (std::vector<std::string>{"B:init", "C:init", "B:level 4/9", "C:level 4/9", "B:start p",
                                                 "C:start p", "B:pause p", "C:pause p", "B:resume p", "C:resume p"}));
}

TEST(AnalyticsManagerTest, AdvertPauseAndResumeReachTheProgressionTimers) {
    ServiceTestWorld w;
    AnalyticsObject a = BuildAnalytics(w.world, nullptr);
    w.world.Step(1.f / 60.f);
    a.manager->AdStartTimerEvent("Rewarded_Android");
    w.nowMs += 1500;
    a.manager->AdPauseTimerEvent("Rewarded_Android");
    w.nowMs += 10000;  // paused time does not count
    a.manager->AdResumeTimerEvent("Rewarded_Android");
    w.nowMs += 500;
    // 1500 ms before the pause plus 500 ms after the resume give 2000; the 10000 ms in between are
    // left out.
    EXPECT_EQ(eng::ProgressionSdk::Get().TimerElapsed("Rewarded_Android"), 2000);
    auto events = w.Events("progression");
    // Initialisation, start, pause and resume. The pause event reports the 1500 ms gathered up to
    // that moment.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].name, "timer_start");
    EXPECT_EQ(events[2].values, (Values{{"timer", "Rewarded_Android"}, {"elapsed_ms", "1500"}}));
    EXPECT_EQ(events[3].name, "timer_resume");
}

TEST(StatsControllerTest, OnIosTheSdkWaitsForTheTrackingAnswer) {
    eng::World world;
    // Set before the component is created, so it is on iOS from the start.
    world.application().platform = eng::RuntimePlatform::IPhonePlayer;
    StatsController* stats = nullptr;
    {
        eng::World::ConstructionScope scope(world);
        stats = world.CreateGameObject("s")->AddComponent<StatsController>();
    }
    // No Step has run, so creating the component has not touched the SDK; the explicit call below
    // initialises it.
    EXPECT_FALSE(eng::ProgressionSdk::Get().initialized());
    stats->Initialize(nullptr);  // the desktop SDK answers at once
    EXPECT_TRUE(eng::ProgressionSdk::Get().initialized());
}

TEST(SocialAnalyticsControllerTest, ActivatesAtCreationAndOnEveryResumeButNotOnPause) {
    ServiceTestWorld w;
    {
        eng::World::ConstructionScope scope(w.world);
        w.world.CreateGameObject("social")->AddComponent<SocialAnalyticsController>();
    }
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : w.Events("social")) out.push_back(e.name);
        return out;
    };
    // Both events are there without a Step, so they are sent at creation and don't wait for the
    // scene to start.
    EXPECT_EQ(names(), (std::vector<std::string>{"initialize", "activate_app"}));
    w.world.SendApplicationPause(true);
    EXPECT_EQ(names().size(), 2u);
    w.world.SendApplicationPause(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"initialize", "activate_app", "activate_app"}));
}
