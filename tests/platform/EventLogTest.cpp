/*
 * Checks the event log that shares one SQLite file with the progress store: what it keeps, what it
 * drops, and how it behaves when the file is absent, damaged or locked. Each test gets a directory
 * of its own, and those that need an existing file call MakeStore first, since the log does not
 * create one. Several tests read the stored gold again at the end, because trouble with events
 * must not touch progress. The last two put an EventRecorder in front of the log and check its
 * timestamps and what it does at its end.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/analytics/EventLog.h"
#include "platform/analytics/EventRecorder.h"

namespace fs = std::filesystem;

namespace {

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // afterwards the string holds the name of the directory it made.
        std::string pattern = (fs::temp_directory_path() / "events-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/prefs.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A progress store with one value, as the game leaves it.
    void MakeStore() {
        auto prefs = eng::PreferenceStore::OpenFile(path_);
        prefs->SetInt("s22gold", 1234);
    }
    // Works through a connection of its own, so a test can put tables and rows into the file that
    // did not come through EventLog.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    // Opens the store again on each call, so the value comes from the file and not from an object
    // kept by the test. No test stores -1, so that result means the value was not found.
    int StoredGold() { return eng::PreferenceStore::OpenFile(path_)->GetInt("s22gold", -1); }

    std::string dir_, path_;
};

}  // namespace

TEST_F(EventLogTest, KeepsEventsBesideTheStoreAcrossReopeningWithTheirValuesInOrder) {
    // The inner scope lets go of the first log before the file is opened again, so what is read
    // below has come from the file.
    MakeStore();
    {
        std::string message;
        auto log = eng::EventLog::OpenFile(path_, 10, &message);
        ASSERT_TRUE(log->usable()) << message;
        EXPECT_TRUE(log->Append("attribution", "af_level_achieved", {{"af_level", "5"}, {"af_score", "0"}}, 42));
        EXPECT_TRUE(log->Append("social", "activate_app", {}, 43));
    }
    auto log = eng::EventLog::OpenFile(path_, 10, nullptr);
    auto events = log->All();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sdk, "attribution");
    // The values are compared as an ordered list: af_level has to come back before af_score, as it
    // was given.
    EXPECT_EQ(events[0].values, (eng::EventValues{{"af_level", "5"}, {"af_score", "0"}}));
    EXPECT_EQ(events[0].timeMs, 42);
    EXPECT_EQ(events[1].name, "activate_app");
    EXPECT_EQ(StoredGold(), 1234);
}

// With a cap of 3, appending e0 to e6 leaves e4, e5 and e6, oldest first.
TEST_F(EventLogTest, DropsTheOldestPastTheCap) {
    MakeStore();
    auto log = eng::EventLog::OpenFile(path_, 3, nullptr);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(log->Append("s", "e" + std::to_string(i), {}, i));
    auto events = log->All();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "e4");
    EXPECT_EQ(events[2].name, "e6");
    // A smaller cap on reopening trims at the next append.
    auto smaller = eng::EventLog::OpenFile(path_, 1, nullptr);
    // Three events are in the file when the cap becomes 1. This append adds a fourth and trims to
    // the cap, so e4, e5 and e6 go together and e7 remains.
    ASSERT_TRUE(smaller->Append("s", "e7", {}, 7));
    ASSERT_EQ(smaller->All().size(), 1u);
    EXPECT_EQ(smaller->All()[0].name, "e7");
}

// SQLite creates an absent file when it opens one with its default flags, so the log has to avoid
// that. A failed opening still returns an object: it reports itself unusable, and Append on it
// returns false.
TEST_F(EventLogTest, NeverCreatesTheStoreFile) {
    std::string message;
    auto log = eng::EventLog::OpenFile(path_, 10, &message);
    EXPECT_FALSE(log->usable());
    EXPECT_FALSE(log->Append("s", "e", {}, 1));
    EXPECT_NE(message.find("not recorded"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_FALSE(eng::EventLog::OpenFile("", 10, &message)->usable());
}

TEST_F(EventLogTest, ADamagedEventTableStopsRecordingUntilClearedAndLeavesTheProgressAlone) {
    MakeStore();
    // The table has the right name but not the expected columns. Opening must report this and
    // refuse to record, not repair the table unasked.
    Sql("CREATE TABLE analytics_events(id INTEGER PRIMARY KEY, what TEXT)");
    Sql("INSERT INTO analytics_events(what) VALUES('kept')");
    std::string message;
    auto log = eng::EventLog::OpenFile(path_, 10, &message);
    EXPECT_FALSE(log->usable());
    EXPECT_NE(message.find("the event table has no column sdk"), std::string::npos) << message;
    EXPECT_NE(message.find("--clear"), std::string::npos) << message;
    EXPECT_FALSE(log->Append("s", "e", {}, 1));
    EXPECT_EQ(StoredGold(), 1234);

    // Clear works on the unusable log too and brings the same object back into use, with no
    // reopening. The count of 1 further down shows that the row 'kept' is gone.
    ASSERT_TRUE(log->Clear(&message)) << message;
    EXPECT_TRUE(log->usable());
    EXPECT_TRUE(log->Append("s", "e", {}, 1));
    EXPECT_EQ(log->All().size(), 1u);
    EXPECT_EQ(StoredGold(), 1234);
}

// Each bad row breaks one rule: text that is not JSON, a pair whose value is a number instead of a
// string, and a time that is not a number. The third row has a valid empty list of values, so its
// time alone makes it unreadable. One bad row must not hide the good one or make the whole read
// fail.
TEST_F(EventLogTest, RowsItCouldNotHaveWrittenAreSkippedAndCounted) {
    MakeStore();
    auto log = eng::EventLog::OpenFile(path_, 10, nullptr);
    ASSERT_TRUE(log->Append("s", "good", {{"k", "v"}}, 1));
    Sql("INSERT INTO analytics_events(sdk, name, vals, time) VALUES('s', 'bad json', '{not json', 2)");
    Sql("INSERT INTO analytics_events(sdk, name, vals, time) VALUES('s', 'bad pair', '[[\"k\", 5]]', 3)");
    Sql("INSERT INTO analytics_events(sdk, name, vals, time) VALUES('s', 'bad time', '[]', 'noon')");
    int unreadable = 0;
    auto events = log->All(&unreadable);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "good");
    EXPECT_EQ(unreadable, 3);
}

TEST_F(EventLogTest, ClearingEmptiesOnlyTheEvents) {
    MakeStore();
    auto log = eng::EventLog::OpenFile(path_, 10, nullptr);
    log->Append("s", "e", {}, 1);
    ASSERT_TRUE(log->Clear());
    EXPECT_TRUE(log->All().empty());
    EXPECT_EQ(StoredGold(), 1234);
}

TEST_F(EventLogTest, ABusyFileLosesTheEventQuicklyAndRecordingResumesAfterwards) {
    MakeStore();
    auto log = eng::EventLog::OpenFile(path_, 10, nullptr);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the log from writing until the
    // ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::string> lines;
    eng::Log::Capture(&lines);
    // The limit covers both failed appends together, so the log cannot sit out a long busy timeout
    // on either of them.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(log->Append("s", "lost", {}, 1));
    EXPECT_FALSE(log->Append("s", "lost too", {}, 2));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "a frame waited on the lock";
    EXPECT_EQ(log->failedWrites(), 2);
    // The lock has to be released before the third append, whose success makes the log report its
    // recovery and the number of events lost.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(log->Append("s", "kept", {}, 3));
    eng::Log::Capture(nullptr);
    ASSERT_EQ(lines.size(), 2u) << "one line for the failures, one for the recovery";
    EXPECT_NE(lines[0].find("could not record the event s/lost"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("after 2 lost events"), std::string::npos) << lines[1];
    ASSERT_EQ(log->All().size(), 1u);
    EXPECT_EQ(log->All()[0].name, "kept");
    EXPECT_EQ(StoredGold(), 1234);
}

TEST_F(EventLogTest, TheRecorderStampsEventsWhenSentAndWritesThemAllBeforeItStops) {
    MakeStore();
    std::shared_ptr<eng::EventLog> log = eng::EventLog::OpenFile(path_, 100, nullptr);
    // The recorder's clock reads this variable by reference, so the test moves time by changing it
    // between calls.
    long long now = 5;
    {
        // The cap of 100 leaves room for all 50 events, so one missing below was lost by the
        // recorder and not trimmed by the log.
        eng::EventRecorder recorder(log, [&] { return now; });
        for (int i = 0; i < 50; ++i) {
            recorder.Record("s", "e" + std::to_string(i), {{"i", std::to_string(i)}});
            now += 10;
        }
    }  // stopping writes what is still waiting
    const auto events = log->All();
    ASSERT_EQ(events.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(events[static_cast<size_t>(i)].name, "e" + std::to_string(i));
        // Event i was sent when the clock stood at 5 + 10 * i, for example 35 for e3. A stamp
        // taken at the time of writing could show a later value, since the clock moves on right
        // after each Record.
        EXPECT_EQ(events[static_cast<size_t>(i)].timeMs, 5 + 10 * i);
    }
}

// Both Record and Flush have to return normally with a null log; the store exists, yet no event
// reaches it.
TEST_F(EventLogTest, ARecorderWithoutALogWritesNothing) {
    MakeStore();
    eng::EventRecorder recorder(nullptr, [] { return 1LL; });
    recorder.Record("s", "e");
    recorder.Flush();
    EXPECT_TRUE(eng::EventLog::OpenFile(path_, 10, nullptr, true)->All().empty());
}
