/*
 * Checks how SocialManager signs in, reports progress and scores, and opens screens, mostly by
 * comparing the exact log lines it leaves. Some tests swap in a fake platform that answers at once
 * and journals its calls; others run against the local services, which keep their state in the
 * world's preferences. The fixture's world exists before the asset, clock and user name are set,
 * and the manager is fetched after that. Two further suites cover the parsing of the asset and a
 * start without one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/ServiceBackends.h"
#include "platform/World.h"
#include "platform/gameservices/LocalGameServices.h"
#include "services/SocialManager.h"

using VexorLab::SocialManager;

namespace {

// The order counts: the store and the achievements screen list entries as written here, so
// first_clear comes first even when stage_10 is reported before it.
constexpr const char* kAsset = R"({
  "achievements": [{"id": "first_clear", "title": "First Steps", "description": "Clear a stage"},
                   {"id": "stage_10", "title": "Climber", "description": "Clear stage 10"}],
  "leaderboards": [{"id": "best_floor_chaser", "title": "Chaser"}]
})";
// Milliseconds in a day: 24 * 60 * 60 * 1000.
constexpr long long kDay = 86'400'000;

// A platform whose answers the test sets, writing what it was asked into a journal.
class FakePlatform : public eng::ISocialPlatform {
public:
    // The user writes into its platform's journal through owner, so sign-ins and platform calls
    // fall into one sequence whose order can be compared.
    class User : public eng::ILocalUser {
    public:
        FakePlatform* owner = nullptr;
        bool signedIn = false;
        bool answer = true;
        const std::string& userName() const override { return name; }
        bool authenticated() const override { return signedIn; }
        // The state is set before the callback runs, so code inside done already sees the new
        // answer from authenticated(). The callback runs before this returns, which lets tests
        // check results without waiting or stepping a world.
        void Authenticate(const std::function<void(bool)>& done) override {
            owner->journal.push_back("sign-in");
            signedIn = answer;
            done(answer);
        }
        std::string name = "ann";
    } user;
    std::vector<std::string> journal;
    // One answer serves both progress and score reports.
    bool reportAnswer = true;
    std::vector<eng::ScoreInfo> scores;
    std::vector<eng::AchievementInfo> achievements;

    // owner points back into this same object, so a copy would still journal into the original.
    // UseFake builds it in place and shares it by pointer.
    FakePlatform() { user.owner = this; }
    eng::ILocalUser& localUser() override { return user; }
    void LoadAchievements(const std::function<void(const std::vector<eng::AchievementInfo>&)>& done) override {
        journal.push_back("load achievements");
        done(achievements);
    }
    void ShowAchievementsUI() override { journal.push_back("achievements screen"); }
    void ShowLeaderboardUI() override { journal.push_back("leaderboard screen"); }
    // The percentage is left out of the journal, so a test of partial progress needs the local
    // services.
    void ReportProgress(const std::string& id, double, const std::function<void(bool)>& done) override {
        journal.push_back("progress " + id);
        done(reportAnswer);
    }
    void ReportScore(long long score, const std::string& board, const std::function<void(bool)>& done) override {
        journal.push_back("score " + std::to_string(score) + " " + board);
        done(reportAnswer);
    }
    // Returns the same scores for whatever board is asked and leaves no journal entry.
    void LoadScores(const std::string&, const std::function<void(const std::vector<eng::ScoreInfo>&)>& done) override {
        done(scores);
    }
};

class SocialManagerTest : public ::testing::Test {
protected:
    // Logging is captured first, so lines from fetching the manager are recorded too. The clock
    // reads the fixture's now, which makes dates and day counts predictable.
    void SetUp() override {
        eng::Log::Capture(&lines);
        eng::Services().gameServicesAsset = kAsset;
        eng::Services().wallClockMs = [this] { return now; };
        eng::Services().userName = "ann";
        manager = SocialManager::Instance();
    }
    // Members are destroyed in reverse order, so lines goes before world. Detaching the capture
    // here keeps anything logged during the world's teardown from writing into a dead vector.
    void TearDown() override { eng::Log::Capture(nullptr); }
    // The manager was already fetched in SetUp, so these tests rely on it using whichever platform
    // is active at the time of a call. The reference stays valid while the fake remains the active
    // platform.
    FakePlatform& UseFake() {
        auto fake = std::make_shared<FakePlatform>();
        eng::Social::SetActive(fake);
        return *fake;
    }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    eng::World world;
    std::vector<std::string> lines;
    // Five seconds into day 20000, so dividing by kDay gives exactly 20000, and three days later
    // gives 20003.
    long long now = 20000 * kDay + 5000;
    SocialManager* manager = nullptr;
};

}  // namespace

// Initialize is not called here: fetching the manager must be enough to have a platform, while
// signing in waits for an explicit call.
TEST_F(SocialManagerTest, StartUpInstallsTheLocalServicesWithoutSigningIn) {
    ASSERT_NE(eng::Social::Active(), nullptr);
    EXPECT_EQ(eng::Social::Active(), eng::LocalGameServices::Instance());
    EXPECT_TRUE(eng::LocalGameServices::Instance()->debugLog());
    EXPECT_FALSE(eng::Social::Active()->localUser().authenticated());
}

TEST_F(SocialManagerTest, SignInLogsTheAchievementCountOrTheirAbsence) {
    const struct {
        bool signInWorks;
        int achievements;
        std::vector<std::string> expected;
    } cases[] = {
        {false, 2, {"Failed to authenticate"}},
        {true, 0, {"Authenticated, checking achievements", "Error: no achievements found"}},
        {true, 2, {"Authenticated, checking achievements", "Got 2 achievements"}},
    };
    for (const auto& c : cases) {
        // A new fake for each row starts signed out, so an earlier success cannot carry over. The
        // failing row also has two achievements, which shows that no count is logged without a
        // sign-in.
        FakePlatform& fake = UseFake();
        fake.user.answer = c.signInWorks;
        fake.achievements.resize(static_cast<size_t>(c.achievements));
        lines.clear();
        manager->Initialize();
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(SocialManagerTest, ScreensSignInFirstWhenSignedOutAndShowNothingWhenThatFails) {
    FakePlatform& fake = UseFake();
    fake.user.answer = false;
    manager->ShowLeaderboardUI();
    // The refused sign-in is the sole entry, so the screen was not opened. The next call tries
    // again instead of remembering the refusal.
    EXPECT_EQ(fake.journal, (std::vector<std::string>{"sign-in"}));
    fake.user.answer = true;
    manager->ShowLeaderboardUI();
    manager->ShowAchievementsUI();  // signed in now: no second sign-in
    // No "load achievements" entry appears, so signing in for the sake of a screen does not run
    // the achievement check that Initialize does.
    EXPECT_EQ(fake.journal,
              (std::vector<std::string>{"sign-in", "sign-in", "leaderboard screen", "achievements screen"}));
}

TEST_F(SocialManagerTest, AchievementReportRunsTheCallBackBeforeItsSuccessLine) {
    FakePlatform& fake = UseFake();
    // The callback writes into the captured log itself, so its place relative to the manager's own
    // lines can be compared. The failed report adds one line and no second "callback".
    manager->CallBack = [this] { lines.push_back("callback"); };
    manager->AchievementReportProgress("first_clear");
    fake.reportAnswer = false;
    manager->AchievementReportProgress("first_clear");
    EXPECT_EQ(lines, (std::vector<std::string>{"callback", "Successfully reported achievement progress",
                                               "Failed to report achievement"}));
}

// The fake user is never signed in here, yet both reports reach the platform: the manager passes
// them on and leaves any refusal to the platform.
TEST_F(SocialManagerTest, ScoreReportLogsTheAnswerEitherWay) {
    FakePlatform& fake = UseFake();
    manager->LeaderboardReportScore(57, "best_floor_chaser");
    fake.reportAnswer = false;
    manager->LeaderboardReportScore(3, "best_floor_chaser");
    EXPECT_EQ(lines, (std::vector<std::string>{"LeaderboardReportScore / True", "LeaderboardReportScore / False"}));
}

TEST_F(SocialManagerTest, LoadedScoresAreLoggedAsACountLineAndOneTextOfHeadingAndRows) {
    FakePlatform& fake = UseFake();
    manager->LeaderboardLoadScores("best_floor_chaser");
    EXPECT_EQ(lines, (std::vector<std::string>{"No scores loaded"}));
    lines.clear();
    // Each row is a tab, the user, the value and the date. The heading and rows are logged in one
    // call, so the captured text holds line breaks yet counts as one entry, giving two in all.
    fake.scores = {{"ann", 57, "57", "2024-10-01 10:00 UTC"}, {"bob", 12, "12", "2024-10-02 11:30 UTC"}};
    manager->LeaderboardLoadScores("best_floor_chaser");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Got 2 scores");
    EXPECT_EQ(lines[1], "Leaderboard:\n\tann 57 2024-10-01 10:00 UTC\n\tbob 12 2024-10-02 11:30 UTC\n");
}

TEST_F(SocialManagerTest, DaysSinceLastPlayedAreLoggedFreshAndCachedButNotWhenUnknown) {
    manager->HasDaysSinceLastPlayed();  // not signed in yet: nothing known
    manager->Initialize();              // the first sign-in ever: nothing known either
    manager->HasDaysSinceLastPlayed();
    for (const auto& l : lines) EXPECT_EQ(l.find("It has been"), std::string::npos) << l;

    // A later run, three days on: fresh statistics (0), then cached ones (-1).
    eng::World later;
    eng::Log::Capture(&lines);
    // The stored day must be in place before Initialize, which writes the current day itself. With
    // 20000 stored and a clock at 20003, the difference is the 3 days expected below.
    later.prefs().SetInt("s22lastplayedday", static_cast<int>(now / kDay));
    // The new world does not take over the fixture's settings, so the asset and the clock are
    // given again.
    eng::Services().gameServicesAsset = kAsset;
    eng::Services().wallClockMs = [this] { return now + 3 * kDay; };
    SocialManager* again = SocialManager::Instance();
    again->Initialize();
    // Drops the sign-in lines, so the two calls below account for everything compared.
    lines.clear();
    again->HasDaysSinceLastPlayed();
    again->HasDaysSinceLastPlayed();
    EXPECT_EQ(lines, (std::vector<std::string>{"It has been 3 days", "It has been 3 days"}));
}

// The fake's user is a valid local user but not the type the local services provide, which the day
// count needs. One error line is expected and no day count.
TEST_F(SocialManagerTest, ALocalUserOfAnotherTypeIsAnError) {
    UseFake();
    manager->HasDaysSinceLastPlayed();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not a player of the game services"), std::string::npos);
}

TEST_F(SocialManagerTest, LocalServicesKeepProgressAndTheBestScoresInTheProgressStore) {
    manager->AchievementReportProgress("first_clear");  // signed out: refused
    EXPECT_TRUE(Logged("Failed to report achievement"));
    // The refusal must also leave no trace in the preferences, or the progress would show up after
    // a later sign-in.
    EXPECT_FALSE(world.prefs().HasKey("s22achievement_first_clear"));
    manager->Initialize();
    manager->AchievementReportProgress("stage_10", 40.0);
    manager->AchievementReportProgress("stage_10", 20.0);  // progress never goes down
    manager->AchievementReportProgress("first_clear");
    manager->AchievementReportProgress("no_such_id");
    eng::GameServicesStore& store = eng::LocalGameServices::Instance()->store();
    auto states = store.Achievements();
    // The unknown id adds no entry, so the two achievements of the asset are all there is. Index 0
    // is first_clear and index 1 is stage_10, which keeps 40 after the lower report of 20.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].completed);
    EXPECT_DOUBLE_EQ(states[1].percentCompleted, 40.0);
    EXPECT_EQ(store.CompletedAt("first_clear"), now);

    // Reported out of order, so the listing below has to sort them: 57, 12, 3. The clock stands
    // still, which is why the rows share one date.
    for (long long floor : {12, 57, 3}) manager->LeaderboardReportScore(floor, "best_floor_chaser");
    lines.clear();
    manager->LeaderboardLoadScores("best_floor_chaser");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Got 3 scores");
    const std::string date = eng::GameServicesStore::FormatDate(now);
    EXPECT_EQ(lines[1], "Leaderboard:\n\tann 57 " + date + "\n\tann 12 " + date + "\n\tann 3 " + date + "\n");
}

TEST_F(SocialManagerTest, TheScreensArePanelsOfUiObjectsWithACloseButton) {
    manager->Initialize();
    manager->AchievementReportProgress("first_clear");
    manager->ShowAchievementsUI();
    eng::GameObject* panel = eng::LocalGameServices::Instance()->panel();
    ASSERT_NE(panel, nullptr);
    std::vector<eng::Text*> texts;
    panel->GetComponentsInChildren<eng::Text>(texts);
    // One heading and two texts for each of two cards make five. The close button may add its own
    // label, hence at least and not exactly.
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0]->text, "Achievements: 1 of 2 unlocked");
    // A card a row: the title, then what it asks and how far the player is.
    EXPECT_EQ(texts[1]->text, "First Steps");
    // rfind from position 0 matches a prefix alone, so whatever follows "unlocked " is left open.
    EXPECT_EQ(texts[2]->text.rfind("Clear a stage - unlocked ", 0), 0u) << texts[2]->text;
    EXPECT_EQ(texts[3]->text, "Climber");
    EXPECT_EQ(texts[4]->text, "Clear stage 10 - 0%");
    // The unlocked one is on the gold card, the other on the plain one.
    const eng::Image* unlocked = texts[1]->transform()->parent()->gameObject()->GetComponent<eng::Image>();
    // The card is the title's direct parent and carries the background image; moving the title
    // deeper would break this lookup.
    const eng::Image* locked = texts[3]->transform()->parent()->gameObject()->GetComponent<eng::Image>();
    ASSERT_TRUE(unlocked && locked && unlocked->sprite && locked->sprite);
    EXPECT_NE(unlocked->sprite, locked->sprite);
    eng::Button* close = nullptr;
    // Looks at the panel's direct children, so a button nested inside a card would not be taken
    // for the close button.
    for (int i = 0; i < panel->transform()->childCount(); ++i)
        if (auto* b = panel->transform()->GetChild(i)->gameObject()->GetComponent<eng::Button>()) close = b;
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->Click());
    // Closing may take until the next frame to finish, so one is run before checking that the
    // panel is gone.
    world.Step(1.f / 60.f);
    EXPECT_EQ(eng::LocalGameServices::Instance()->panel(), nullptr);
}

TEST(GameServicesDefinitionsTest, UnusableEntriesAreSkippedAndExplained) {
    const struct {
        const char* json;
        // Good entries survive bad ones: the number 7 in the list is skipped while the achievement
        // after it and the board still count. Ids are shared between both lists, so a board named
        // "a" is dropped when an achievement has that id, giving 1 and 0.
        size_t achievements, boards;
        const char* problem;  // part of the first problem line, or empty for none
    } cases[] = {
        {"", 0, 0, "not JSON"},
        {"{\"achievements\": [", 0, 0, "not JSON"},
        {"[1, 2]", 0, 0, "not a JSON object"},
        {"{}", 0, 0, "no \"achievements\" list"},
        {"{\"achievements\": {}, \"leaderboards\": []}", 0, 0, "\"achievements\" is not a list"},
        {"{\"achievements\": [{\"id\": \"a b\", \"title\": \"T\"}], \"leaderboards\": []}", 0, 0,
         "is not letters, digits and underscores"},
        {"{\"achievements\": [{\"id\": \"a\"}], \"leaderboards\": []}", 0, 0, "has no title"},
        {"{\"achievements\": [{\"id\": \"a\", \"title\": \"T\"}], \"leaderboards\": [{\"id\": \"a\", \"title\": "
         "\"B\"}]}",
         1, 0, "is used twice"},
        {"{\"achievements\": [7, {\"id\": \"a\", \"title\": \"T\"}], \"leaderboards\": [{\"id\": \"b\", \"title\": "
         "\"B\"}]}",
         1, 1, "achievements[0] is not an object"},
        {"{\"achievements\": [{\"id\": \"a\", \"title\": \"T\"}], \"leaderboards\": [{\"id\": \"b\", \"title\": "
         "\"B\"}]}",
         1, 1, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const auto defs = eng::GameServicesDefinitions::Parse(c.json, &problems);
        EXPECT_EQ(defs.achievements.size(), c.achievements) << c.json;
        EXPECT_EQ(defs.leaderboards.size(), c.boards) << c.json;
        // An empty text means that no problem at all is expected, which is stricter than leaving
        // the first line unchecked.
        if (*c.problem) {
            ASSERT_FALSE(problems.empty()) << c.json;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        } else {
            // The streamed problems[0] is evaluated when the expectation fails, and then the list
            // is not empty, so a passing row never indexes an empty vector.
            EXPECT_TRUE(problems.empty()) << problems[0];
        }
    }
}

TEST(GameServicesStoreTest, AMissingAssetLeavesNoAchievementsAndTheStoreUntouched) {
    eng::World world;
    std::vector<std::string> lines;
    eng::Log::Capture(&lines);
    // An unrelated key stands in the preferences beforehand, to show that it survives.
    world.prefs().SetInt("s22gold", 5);
    SocialManager* manager = SocialManager::Instance();
    manager->Initialize();
    manager->AchievementReportProgress("first_clear");
    manager->LeaderboardReportScore(9, "best_floor_chaser");
    // lines is declared after world and so is destroyed first; the capture has to end before that.
    eng::Log::Capture(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error: no achievements found"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed to report achievement"), lines.end());
    std::vector<std::string> keys;
    for (const auto& e : world.prefs().All()) keys.push_back(e.key);
    // The last played day is the one key added, so the sign-in still happened. Neither the refused
    // achievement nor the score for an undefined board left a key.
    EXPECT_EQ(keys, (std::vector<std::string>{"s22gold", "s22lastplayedday"}));
}

TEST_F(SocialManagerTest, TheLeaderboardScreenShowsEveryBoardWithItsBestThree) {
    eng::World five;  // a world of its own: its local player is the default one
    eng::Services().gameServicesAsset = R"({"achievements": [], "leaderboards": [
        {"id": "b1", "title": "One"}, {"id": "b2", "title": "Two"}, {"id": "b3", "title": "Three"},
        {"id": "b4", "title": "Four"}, {"id": "b5", "title": "Five"}]})";
    SocialManager* social = SocialManager::Instance();
    social->Initialize();
    for (const char* board : {"b1", "b2", "b3", "b4", "b5"})
        for (long long score : {10, 40, 20, 30}) social->LeaderboardReportScore(score, board);
    social->ShowLeaderboardUI();
    eng::GameObject* panel = eng::LocalGameServices::Instance()->panel();
    ASSERT_NE(panel, nullptr);
    std::vector<eng::Text*> texts;
    panel->GetComponentsInChildren<eng::Text>(texts);
    std::vector<std::string> shown;
    // The close button's label is among the panel's texts and is left out, so the indices below
    // count the board texts alone.
    for (const eng::Text* t : texts)
        if (t->text != "CLOSE") shown.push_back(t->text);
    // One heading plus five boards of a title and three rows: 1 + 5 * 4 = 21. Titles therefore
    // stand at 1, 5, 9, 13 and 17.
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown[0], "Leaderboards");
    EXPECT_EQ(shown[1], "One");
    EXPECT_EQ(shown[2].rfind("1. 40  player  ", 0), 0u) << shown[2];
    // The scores went in as 10, 40, 20, 30, so third place is 20 and the 10 does not fit on the
    // screen.
    EXPECT_EQ(shown[4].rfind("3. 20  player  ", 0), 0u) << shown[4];
    EXPECT_EQ(shown[17], "Five");
    // The terminal listing keeps all four.
    EXPECT_EQ(eng::LocalGameServices::Instance()->store().LeaderboardLines().size(), 25u);
}
