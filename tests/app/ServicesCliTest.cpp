/*
 * Runs the command-line program in-process against a throwaway profile directory and checks what
 * its commands print, return and leave on disk. A headless play of stage 1 fills the profile, then
 * the listing commands read it back, as text or as JSON. The commands share nothing here but that
 * directory, so the order of calls in a test matters: a listing sees what earlier runs stored.
 * Some tests open prefs.db directly with SQLite, to damage it, plant a row or look for a table
 * without going through the commands under test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/Cli.h"
#include "app/commands/HeadlessStage.h"

namespace fs = std::filesystem;

namespace {

// Errors are kept apart from normal output, so a test can tell which stream a message went to.
struct Ran {
    int code;
    std::string out, err;
};

class ServicesCliTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and dir_ takes the
    // finished name only after the call succeeds.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "services-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The program name goes in front, as in a real argv, so callers list only the subcommand and
    // its options. Fresh streams per call keep one command's output out of the next.
    Ran Run(std::vector<std::string> args) {
        args.insert(args.begin(), "stairhop");
        std::ostringstream out, err;
        const int code = cli::Run(args, StageBackend(), out, err);
        return {code, out.str(), err.str()};
    }
    Ran Play(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"play", "--headless", "--stage", "1", "--profile", dir_};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
    // The exit code is checked with EXPECT because ASSERT needs a function returning void. Output
    // that isn't JSON makes parse throw, which also fails the test.
    nlohmann::json Events() {
        const Ran r = Run({"events", "--profile", dir_, "--json"});
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    // Looks in the schema itself, so the answer doesn't depend on how the events command reports
    // an absent table. The count query yields one row even with no match, so column 0 reads 0 or
    // 1.
    bool HasEventTable() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir_ + "/prefs.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'analytics_events'", -1, &st, nullptr);
        sqlite3_step(st);
        const bool has = sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return has;
    }

    std::string dir_;
};

}  // namespace

TEST_F(ServicesCliTest, APlayedRunLeavesItsStartUpEventsAndClearingEmptiesThemButKeepsTheProgress) {
    ASSERT_EQ(Play().code, 0);
    const nlohmann::json events = Events();
    std::vector<std::string> seen;
    // Joining sdk and name into one string lets a single comparison catch a missing, extra or
    // reordered event.
    for (const auto& e : events) seen.push_back(e["sdk"].get<std::string>() + "/" + e["name"].get<std::string>());
    EXPECT_EQ(seen, (std::vector<std::string>{"social/initialize", "social/activate_app", "attribution/start",
                                              "progression/initialize"}));
    // Guards the unit: a present-day time is above 1.6e12 in milliseconds, but only about 1.7e9 in
    // seconds.
    EXPECT_GT(events[0]["time_ms"].get<long long>(), 1'600'000'000'000);

    const Ran text = Run({"events", "--profile", dir_});
    EXPECT_NE(text.out.find("attribution  start  app_id=stairhop"), std::string::npos) << text.out;

    const Ran clear = Run({"events", "--profile", dir_, "--clear"});
    EXPECT_EQ(clear.code, 0) << clear.err;
    EXPECT_TRUE(Events().empty());
    const Ran profile = Run({"profile", "--profile", dir_, "show", "--json"});
    // Clearing stage 1 moved this value to 2, and it must survive the clearing of the events.
    EXPECT_EQ(nlohmann::json::parse(profile.out)["s22stage"], 2);
}

TEST_F(ServicesCliTest, RecordingTurnedOffWritesNothingAtAll) {
    const struct {
        const char* name;
        std::vector<std::string> playArgs;
        bool storeSetting;
    } cases[] = {{"--no-analytics", {"--no-analytics"}, false}, {"the stored setting", {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, or the profile left by the first would carry
        // over into the second.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (c.storeSetting) {
            // The setting has to be stored before the play that is meant to obey it.
            ASSERT_EQ(Run({"profile", "--profile", dir_, "set", "s22analytics", "0"}).code, 0);
        }
        ASSERT_EQ(Play(c.playArgs).code, 0);
        EXPECT_FALSE(HasEventTable());
        const Ran r = Run({"events", "--profile", dir_});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("No events recorded"), std::string::npos) << r.out;
        // Checked again after the listing, since reading could itself create the table.
        EXPECT_FALSE(HasEventTable()) << "looking made the table";
    }
}

TEST_F(ServicesCliTest, ADamagedEventLogIsReportedThePlayGoesOnAndClearMendsIt) {
    ASSERT_EQ(Run({"profile", "--profile", dir_, "set", "s22gold", "77"}).code, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/prefs.db").c_str(), &db), SQLITE_OK);
    // The table has the right name but a single column x, so an existence check alone would pass
    // while the event columns are absent.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE analytics_events(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the play so that this connection can't get in the way of the command's own.
    sqlite3_close(db);

    const Ran play = Play();
    EXPECT_EQ(play.code, 0);
    EXPECT_NE(play.err.find("analytics events are not recorded"), std::string::npos) << play.err;
    const Ran events = Run({"events", "--profile", dir_});
    EXPECT_EQ(events.code, 1);
    EXPECT_NE(events.err.find("--clear"), std::string::npos) << events.err;
    EXPECT_EQ(Run({"events", "--profile", dir_, "--clear"}).code, 0);
    ASSERT_EQ(Play().code, 0);
    // Exactly the four start-up events of the second play: the first one, against the damaged
    // table, left none behind.
    EXPECT_EQ(Events().size(), 4u);
    const Ran profile = Run({"profile", "--profile", dir_, "show", "--json"});
    // A lower bound, because the plays may add gold to the 77 stored at the start.
    EXPECT_GE(nlohmann::json::parse(profile.out)["s22gold"].get<int>(), 77);
}

TEST_F(ServicesCliTest, AchievementsAndLeaderboardListWhatTheRunEarned) {
    const Ran before = Run({"achievements", "--profile", dir_});
    EXPECT_EQ(before.code, 0);
    EXPECT_NE(before.out.find("Achievements: 0 of 10 unlocked"), std::string::npos) << before.out;
    EXPECT_FALSE(fs::exists(dir_ + "/prefs.db")) << "listing made a profile";

    ASSERT_EQ(Play().code, 0);
    const Ran achievements = Run({"achievements", "--profile", dir_, "--json"});
    ASSERT_EQ(achievements.code, 0) << achievements.err;
    std::set<std::string> unlocked;
    for (const auto& a : nlohmann::json::parse(achievements.out))
        if (a["unlocked"].get<bool>()) unlocked.insert(a["id"].get<std::string>());
    EXPECT_EQ(unlocked, (std::set<std::string>{"first_clear", "clear_chaser"}));

    const Ran board = Run({"leaderboard", "--profile", dir_, "--json"});
    ASSERT_EQ(board.code, 0) << board.err;
    const nlohmann::json boards = nlohmann::json::parse(board.out);
    // Asserted, not expected, because the lines below index into the array.
    ASSERT_EQ(boards.size(), 5u);
    EXPECT_EQ(boards[0]["id"], "best_floor_chaser");
    ASSERT_EQ(boards[0]["scores"].size(), 1u);
    EXPECT_EQ(boards[0]["scores"][0]["rank"], 1);
    EXPECT_GT(boards[0]["scores"][0]["value"].get<int>(), 0);
    EXPECT_TRUE(boards[1]["scores"].empty());
    const Ran text = Run({"leaderboard", "--profile", dir_});
    EXPECT_NE(text.out.find("Chaser: best floor\n  1. "), std::string::npos) << text.out;
}

TEST_F(ServicesCliTest, AMissingProfileIsNotMadeByLooking) {
    // Lies inside dir_, so TearDown would remove it even if a command did create it.
    const std::string missing = dir_ + "/nobody";
    const Ran r = Run({"events", "--profile", missing});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("there is no profile"), std::string::npos);
    EXPECT_EQ(Run({"events", "--profile", missing, "--json"}).out, "[]\n");
    EXPECT_FALSE(fs::exists(missing));
}

// Listing is looking: a profile file that is no store (foreign text, a truncated database)
// is reported with exit 1 and left exactly as it is, with no lock taken and no fresh store.
TEST_F(ServicesCliTest, ListingsOfAnUnreadableProfileFailAndLeaveItAlone) {
    ASSERT_EQ(Play().code, 0);
    std::string database;
    {
        std::ifstream in(dir_ + "/prefs.db", std::ios::binary);
        database.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // With 4096-byte pages, more than one page means at least 8192 bytes, so the 4196 kept below
    // end 100 bytes into the second page.
    ASSERT_GT(database.size(), 4096u);
    const std::pair<const char*, std::string> files[] = {
        {"foreign text", "gold=100\n\x1b]0;owned\x07"},
        {"truncated", database.substr(0, 4096 + 100)},
    };
    for (const auto& [name, bytes] : files) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before any command runs.
        std::ofstream(dir_ + "/prefs.db", std::ios::binary) << bytes;
        // The file isn't rewritten between commands, so each one also has to cope with what the
        // previous one left.
        for (const char* command : {"achievements", "leaderboard", "events"}) {
            SCOPED_TRACE(std::string(name) + ", " + command);
            const Ran r = Run({command, "--profile", dir_});
            EXPECT_EQ(r.code, 1) << r.out << r.err;
            EXPECT_NE(r.err.find(dir_ + "/prefs.db"), std::string::npos) << r.err;
            // Comparing the whole directory catches lock, journal or replacement files beside the
            // database.
            std::set<std::string> left;
            for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename().string());
            EXPECT_EQ(left, std::set<std::string>{"prefs.db"});
            std::ifstream in(dir_ + "/prefs.db", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
        }
    }
}

// Stored texts and paths reach the terminal escaped, whichever command prints them.
TEST_F(ServicesCliTest, StoredTextAndPathsArePrintedEscaped) {
    ASSERT_EQ(Play().code, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/prefs.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO analytics_events(sdk, name, vals, time) VALUES("
                           "'s\x1b[2J', 'n\x07', '[[\"k\\u001b\",\"v\\u009b\"]]', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    const Ran events = Run({"events", "--profile", dir_});
    ASSERT_EQ(events.code, 0) << events.err;
    EXPECT_NE(events.out.find("s\\x1B[2J  n\\x07  k\\x1B=v\\xC2\\x9B"), std::string::npos) << events.out << events.err;

    const std::string odd = dir_ + "/a\x1b]0;t\x07";
    fs::create_directories(odd);
    std::ofstream(odd + "/prefs.db") << "not a store";
    for (const char* command : {"achievements", "leaderboard", "events"}) {
        const Ran r = Run({command, "--profile", odd});
        EXPECT_EQ(r.code, 1) << command;
        // No raw escape byte may appear anywhere in the message; the next check makes sure the
        // path is still shown, in escaped form.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << command << ": " << r.err;
        EXPECT_NE(r.err.find("a\\x1B]0;t\\x07/prefs.db"), std::string::npos) << command << ": " << r.err;
    }
}
