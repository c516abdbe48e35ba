// The real program against hostile input, shared profiles and file systems that refuse
// writes: every case ends in an exit code with a message naming what and where.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "tests/support/ProgramFixture.h"

namespace {

namespace fs = std::filesystem;

// Writes to the database directly, past the checks of the program, to plant values that its own
// commands would not store. A failed ASSERT in here ends only this helper, not the test that
// called it.
void Sql(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The pointer stays null when the statement succeeds, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(h);
}

class ProgramInput : public ProgramFixture {
protected:
    ProgramInput() : ProgramFixture("stairhop_input") {}
    void SetUp() override {
        ProgramFixture::SetUp();
        // Only the path is chosen here. The first run that saves something creates the folder.
        profile = (dir / "profile").string();
    }

    // The prefix is shell text placed before the command, such as env settings or a change of
    // user.
    ProgramRun Profile(const std::vector<std::string>& args, const std::string& prefix = "") {
        std::vector<std::string> all{"profile", "--profile", profile};
        all.insert(all.end(), args.begin(), args.end());
        return Program(all, prefix);
    }
    // Asks a new process for the values, so it sees what reached the disk and not what an earlier
    // run held in memory.
    nlohmann::json Stored() {
        const ProgramRun show = Profile({"show", "--json"});
        EXPECT_EQ(show.exitCode, 0) << show.err;
        return nlohmann::json::parse(show.out);
    }
    std::string PrefsPath() const { return profile + "/prefs.db"; }

public:
    std::string profile;
};

TEST_F(ProgramInput, BadInputEndsInAMessageNamingWhatAndWhere) {
    // A null setup means that the case needs no file. The texts in said are looked for in the
    // error stream, and the exit code tells bad data (1) from a badly formed command line (2).
    struct Case {
        const char* name;
        std::function<void(ProgramInput&)> setup;
        std::vector<std::string> args;  // {dir} is replaced by the test folder
        int exitCode;
        std::vector<std::string> said;
    };
    // A small file that would grow huge as parsed rows: 300 header characters, a line break and
    // 20000 rows of two bytes are 40301 bytes, but repeating the header for each row would take
    // 6000000, about 149 times as much.
    const std::string wide = std::string(300, 'H') + "\n" + [] {
        std::string rows;
        for (int i = 0; i < 20000; ++i) rows += "1\n";
        return rows;
    }();
    // The numbers lie just past what the types hold: a double ends near 1.8e308, so 1e999 and
    // -1e400 overflow, and 4294967296 is 2^32. The size case writes 3 << 20 bytes, which is 3 MiB.
    // The key with control bytes is the one row that succeeds, since odd bytes are allowed in
    // storage and only have to be escaped when printed.
    const Case cases[] = {
        {"number beyond a double, parse", [](ProgramInput& t) { WriteAll(t.dir / "n.json", "[{\"STAGE_INDEX\":1e999}]"); },
         {"table", "parse", "--parse", "json", "{dir}/n.json"}, 1, {"n.json", "number overflow", "1e999"}},
        {"number beyond a double, import", [](ProgramInput& t) { WriteAll(t.dir / "n.json", "[{\"STAGE_INDEX\":-1e400}]"); },
         {"table", "import", "--kind", "stage", "--parse", "json", "{dir}/n.json"}, 1, {"n.json", "number overflow"}},
        {"long header over many rows", [&](ProgramInput& t) { WriteAll(t.dir / "wide.tsv", wide); },
         {"table", "parse", "{dir}/wide.tsv"}, 1, {"wide.tsv", "times its own size"}},
        {"file beyond the size cap", [](ProgramInput& t) { WriteAll(t.dir / "big.tsv", std::string(3 << 20, 'x')); },
         {"table", "import", "--kind", "buff", "{dir}/big.tsv"}, 1, {"big.tsv", "too large"}},
        {"control bytes in a header cell", [](ProgramInput& t) { WriteAll(t.dir / "c.tsv", "A\x1b]0;owned\x07\tB\n1\t2\n"); },
         {"table", "import", "--kind", "stage", "{dir}/c.tsv"}, 1, {"c.tsv", "line 1", "A\\x1B]0;owned\\x07"}},
        {"control bytes in a malformed cell, parse",
         [](ProgramInput& t) { WriteAll(t.dir / "e.json", "[{\"A\": \"x\x1b]0;owned\x07\"}"); },
         {"table", "parse", "--parse", "json", "{dir}/e.json"}, 1, {"e.json", "U+001B"}},
        {"empty key", nullptr, {"profile", "--profile", "{dir}/p", "set", "", "5"}, 1, {"key is empty"}},
        {"game key beyond 32 bits", nullptr, {"profile", "--profile", "{dir}/p", "set", "s22gold", "4294967296"}, 1,
         {"4294967296", "32 bits", "s22gold"}},
        {"other key beyond 32 bits", nullptr, {"profile", "--profile", "{dir}/p", "set", "mine", "-99999999999"}, 1,
         {"-99999999999", "32 bits"}},
        {"character outside the table", nullptr, {"profile", "--profile", "{dir}/p", "set", "character", "42"}, 1,
         {"s22character", "42"}},
        {"buff level of no character", nullptr, {"profile", "--profile", "{dir}/p", "set", "freeze:0", "2"}, 1,
         {"freeze:0", "character"}},
        {"inventory with a stray letter", nullptr, {"profile", "--profile", "{dir}/p", "set", "inventory", "3x"}, 1,
         {"'x'", "digits"}},
        {"control bytes in a key", nullptr, {"profile", "--profile", "{dir}/p", "set", "k\x1b[2J", "v\x9b"}, 0, {}},
        {"empty profile for profile", nullptr, {"profile", "--profile", "", "show"}, 2, {"--profile", "empty"}},
        {"empty profile for play", nullptr, {"play", "--headless", "--profile", ""}, 2, {"--profile", "empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup) c.setup(*this);
        std::vector<std::string> args;
        // Taken by value so that filling in the folder leaves the table as it is. One replacement
        // is enough, as no argument names the folder twice.
        for (std::string a : c.args) {
            if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir.string());
            args.push_back(a);
        }
        const ProgramRun run = Program(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        for (const std::string& s : c.said) EXPECT_NE(run.err.find(s), std::string::npos) << run.err;
        // Checked for each case, the successful one included: a raw escape byte could make the
        // terminal act on text that came from a file or an argument.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "raw escape byte in: " << run.err;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "raw escape byte in: " << run.out;
    }
    // The key with control bytes was stored as given and is listed escaped.
    profile = (dir / "p").string();
    // From here on the fixture looks at the folder p, the one the rows of the table wrote to.
    const ProgramRun shown = Profile({"show"});
    EXPECT_EQ(shown.exitCode, 0);
    // Byte 9B is escaped too: alone it is not valid UTF-8, and some terminals take it as the start
    // of a control sequence.
    EXPECT_NE(shown.out.find("k\\x1B[2J = \"v\\x9B\""), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
}

TEST_F(ProgramInput, StoredValuesThatAreNotUtf8StillShowAsJson) {
    // This creates the database and its table, which the inserts below need.
    ASSERT_EQ(Profile({"set", "gold", "12"}).exitCode, 0);
    // The key holds the byte FF, which UTF-8 never uses, and in the value C3 opens a two-byte
    // character that 28 cannot complete. The casts store these bytes as text without a check. The
    // second row plants a stage number below the lowest one.
    Sql(PrefsPath(), "INSERT INTO prefs VALUES(CAST(X'6BFF1B' AS TEXT), 1, NULL, CAST(X'C3287A' AS TEXT));"
                     "INSERT INTO prefs VALUES('s22stage', 0, -3, NULL);");
    const ProgramRun json = Profile({"show", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);  // throws on invalid JSON or UTF-8
    EXPECT_EQ(j["s22gold"], 12);
    // The gold and the two planted rows: the unreadable one must be shown in some form, not
    // dropped.
    EXPECT_EQ(j.size(), 3u);
    EXPECT_NE(json.err.find("s22stage: -3"), std::string::npos) << json.err;

    // A stored stage below 1 is put right before play, with a message, instead of a stage
    // that cannot be built.
    const ProgramRun play = Program({"play", "--headless", "--profile", profile});
    EXPECT_EQ(play.exitCode, 0) << play.err;
    EXPECT_NE(play.err.find("below 1"), std::string::npos) << play.err;
    EXPECT_EQ(nlohmann::json::parse(play.out)["stage"], 1);
}

TEST_F(ProgramInput, GameKeysFollowTheStoresRules) {
    struct Case {
        std::string name, value, key;
        // What the store should hold afterwards, or -1 where the exact value is not fixed here and
        // a range is checked further down.
        int stored;
    };
    // Each value breaks a rule or uses a short name. Gold of -50 is stored as 0, stage 0 as 1 and
    // a coin level of -4 as 1, while the number after the colon picks the character and ends up in
    // the key.
    const Case cases[] = {
        {"gold", "-50", "s22gold", 0},         {"stage", "0", "s22stage", 1},
        {"freeze:2", "99", "s22freezelevel_char2", -1}, {"coin:2", "-4", "s22coinlevel_char2", 1},
        {"ads:4", "2", "s22characterAdsCnt4", 2}, {"s22stagefailcnt", "-1", "s22stagefailcnt", 0},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Profile({"set", c.name, c.value});
        // A value outside the range is corrected, not refused, so the command still succeeds.
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    }
    // Character 5 exists but is not in the inventory yet, so the command succeeds and says so. The
    // inventory that holds it is set only further down.
    const ProgramRun notOwned = Profile({"set", "character", "5"});
    EXPECT_EQ(notOwned.exitCode, 0);
    EXPECT_NE(notOwned.err.find("not owned"), std::string::npos) << notOwned.err;
    ASSERT_EQ(Profile({"set", "best", "40"}).exitCode, 0);
    ASSERT_EQ(Profile({"set", "best", "10"}).exitCode, 0);
    // Each digit is a character of its own, so 35 means characters 3 and 5, which the summary
    // prints as "3 5".
    ASSERT_EQ(Profile({"set", "inventory", "35"}).exitCode, 0);
    const auto j = Stored();
    for (const Case& c : cases)
        if (c.stored >= 0) {
            EXPECT_EQ(j[c.key], c.stored) << c.name;
        }
    EXPECT_GT(j["s22freezelevel_char2"].get<int>(), 1) << "clamped to the final buff level";
    EXPECT_LT(j["s22freezelevel_char2"].get<int>(), 99);
    EXPECT_EQ(j["s22bestscore"], 40) << "the best score only rises";
    EXPECT_EQ(j["s22characterInven"], "35") << "the inventory is text even when it reads as a number";
    const ProgramRun summary = Profile({"show"});
    EXPECT_NE(summary.out.find("owned characters: "), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("3 5"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("adverts watched: 4: 2"), std::string::npos) << summary.out;
}

TEST_F(ProgramInput, GoldAndStageAtThe32BitLimitStayThere) {
    // Stage 6 is a coin stage; its coins would carry the gold past the limit.
    ASSERT_EQ(Profile({"set", "gold", std::to_string(INT_MAX - 30)}).exitCode, 0);
    ASSERT_EQ(Profile({"set", "stage", "6"}).exitCode, 0);
    // Only 30 gold fit below the limit. The coins of the run are worth more, so the sum has to
    // stop at INT_MAX instead of wrapping to a negative number.
    const ProgramRun coins = Program({"play", "--headless", "--profile", profile});
    ASSERT_EQ(coins.exitCode, 0) << coins.err;
    EXPECT_EQ(nlohmann::json::parse(coins.out)["gold_after"], INT_MAX);
    // The stored gold has to agree with the reported one, not only the figure on the result.
    EXPECT_EQ(Stored()["s22gold"], INT_MAX);

    ASSERT_EQ(Profile({"set", "stage", std::to_string(INT_MAX)}).exitCode, 0);
    const ProgramRun clear = Program({"play", "--headless", "--profile", profile});
    ASSERT_EQ(clear.exitCode, 0) << clear.err;
    // A failed run would not try to move on to the next stage, and the check below would then pass
    // without proving anything.
    ASSERT_TRUE(nlohmann::json::parse(clear.out)["success"].get<bool>());
    EXPECT_EQ(Stored()["s22stage"], INT_MAX) << "a clear at the last stage number must not wrap to stage 1";
}

// A process that holds the profile's writer lock until it is killed: by Kill, or when the
// test ends any other way, so that a failing test leaves no writer spinning behind it.
class Holder {
public:
    // The exec puts the writer in the place of the background shell, so the number printed by echo
    // is the writer's own process id and the kill reaches it directly. Its output is thrown away,
    // which leaves that number as the only text in the pipe.
    explicit Holder(const std::string& path) {
        const std::string command = "exec " + ShellQuoted(STAIRHOP_TOOL_prefs_crash_writer) + " " +
                                    ShellQuoted(path) + " 0 >/dev/null & echo $!";
        out_ = ::popen(command.c_str(), "r");
        // Without a readable number the id stays -1, which the test checks before it goes on.
        if (out_ && std::fscanf(out_, "%d", &pid) != 1) pid = -1;
    }
    ~Holder() { Kill(); }
    // A copy would kill the same process and close the same pipe a second time.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // May be called more than once: the test calls it to free the profile and the destructor calls
    // it again, when both fields are already cleared.
    void Kill() {
        // The check matters, because kill with -1 would signal every process this user may reach.
        if (pid > 0) ::kill(pid, SIGKILL);
        pid = -1;
        if (out_) ::pclose(out_);
        out_ = nullptr;
    }
    pid_t pid = -1;

private:
    FILE* out_ = nullptr;
};

TEST_F(ProgramInput, ASecondWriterIsToldAndNoAcknowledgedGoldIsLost) {
    // Saved before the holder starts, since nobody else can write after that. This is the amount
    // that has to survive.
    ASSERT_EQ(Profile({"set", "gold", "100"}).exitCode, 0);
    Holder holder(PrefsPath());
    ASSERT_GT(holder.pid, 0);
    // The writer's first values mark that it holds the profile.
    bool holding = false;
    // Waits for at most 200 rounds of 10 ms plus the time of the reads. Testing sooner could meet
    // a profile that is still free, and the commands below would then succeed.
    for (int i = 0; i < 200 && !holding; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        holding = Stored().contains("k0");
    }
    ASSERT_TRUE(holding);
    const std::string holderName = "process " + std::to_string(holder.pid);

    const ProgramRun set = Profile({"set", "gold", "5"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find(holderName), std::string::npos) << set.err;
    EXPECT_NE(set.err.find("not saved"), std::string::npos) << set.err;
    // The run is played and reported in full, but exits with 1 because its gold could not be kept.
    const ProgramRun play = Program({"play", "--headless", "--stage", "6", "--profile", profile});
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_NE(play.err.find(holderName), std::string::npos) << play.err;
    EXPECT_EQ(nlohmann::json::parse(play.out)["gold_before"], 100) << "the view shows the stored gold";
    // The window keeps the same rule: the result is shown, and the run fails for not being kept.
    const ProgramRun window = Program({"play", "--bot", "perfect", "--stage", "1", "--profile", profile},
                                      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ");
    EXPECT_EQ(window.exitCode, 1) << window.err;
    EXPECT_NE(window.err.find("the progress of this run was not saved"), std::string::npos) << window.err;
    EXPECT_NE(window.err.find(holderName), std::string::npos) << window.err;
    EXPECT_EQ(nlohmann::json::parse(window.out)["gold_before"], 100) << window.out;
    EXPECT_EQ(Stored()["s22gold"], 100) << "a reader works beside the writer, and nothing was undone";

    holder.Kill();
    // The killed holder's lock goes with its last descriptor, which may take a moment.
    bool released = false;
    // Tries the lock itself, for about 5 seconds at most. Closing the descriptor gives the lock
    // back at once, so this loop does not block the two games below.
    for (int i = 0; i < 500 && !released; ++i) {
        const int fd = ::open((PrefsPath() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        released = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        if (!released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(released) << "the killed holder still holds the profile";

    // Two games at once on one profile: each either saves its gold or is told it did not.
    const std::string line = ShellQuoted(STAIRHOP_BINARY) + " play --headless --stage 6 --profile " + ShellQuoted(profile);
    // Each game runs in a background shell that writes its output and then its exit code to files
    // of its own. The final wait returns when both are done, so the files are complete when they
    // are read.
    const std::string both = "(" + line + " >" + ShellQuoted((dir / "a").string()) + " 2>&1; echo $? >" +
                             ShellQuoted((dir / "a.rc").string()) + ") & (" + line + " >" +
                             ShellQuoted((dir / "b").string()) + " 2>&1; echo $? >" +
                             ShellQuoted((dir / "b.rc").string()) + ") & wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    long long gained = 0;
    for (const char* name : {"a", "b"}) {
        const int rc = std::stoi(ReadAll(dir / (std::string(name) + ".rc")));
        const std::string text = ReadAll(dir / name);
        // The file mixes messages with the result, so the JSON is cut out from the first opening
        // brace to the first closing one. This relies on the result holding no nested object.
        const auto j = nlohmann::json::parse(text.substr(text.find('{'), text.find('}') - text.find('{') + 1));
        if (rc == 0) {
            // Only a run that exits with 0 claims to have saved its gold, so only its gain is
            // counted.
            gained += j["gold_after"].get<long long>() - j["gold_before"].get<long long>();
        } else {
            EXPECT_EQ(rc, 1) << text;
            EXPECT_NE(text.find("has this profile open for writing"), std::string::npos) << text;
        }
    }
    // At least one of the two must have got the profile; if both were refused, the sum below would
    // hold trivially.
    EXPECT_GT(gained, 0);
    // With gains of 50 each, two saved runs leave 200 and a single one leaves 150. A run that
    // overwrote the other's gold would make the stored amount too small.
    EXPECT_EQ(Stored()["s22gold"].get<long long>(), 100 + gained);
}

// Root ignores permission bits, so the read-only cases run as nobody when the tests run as root.
std::string AsOtherUser() {
    // Gives one of three answers: an empty prefix when the tests do not run as root, a setpriv
    // prefix that switches to user 65534 without root's groups, or "-" when root has no setpriv
    // and the caller must skip.
    if (::geteuid() != 0) return "";
    return std::system("command -v setpriv >/dev/null") == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "-";
}

TEST_F(ProgramInput, AReadOnlyProfileShowsItsProgressAndSaysItCannotSave) {
    const std::string prefix = AsOtherUser();
    if (prefix == "-") GTEST_SKIP() << "running as root without setpriv: permission bits cannot be tested";
    // The build folder may be closed to the other user. A plain version call finds that out before
    // a refusal could be mistaken for the behaviour under test.
    if (!prefix.empty() && Program({"--version"}, prefix).exitCode != 0)
        GTEST_SKIP() << "the unprivileged user cannot run the program where it was built";
    // The progress has to be stored while the profile can still be written.
    ASSERT_EQ(Profile({"set", "gold", "700"}).exitCode, 0);
    ASSERT_EQ(Profile({"set", "stage", "3"}).exitCode, 0);
    // The folders keep their execute bits, without which the files inside could not even be opened
    // for reading.
    for (const fs::path& p : {dir, fs::path(profile)})
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The lock file loses its write bits as well, so a run can neither change the database nor
    // open the lock for writing.
    for (const char* f : {"prefs.db", "prefs.db.lock"})
        fs::permissions(fs::path(profile) / f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const ProgramRun show = Profile({"show"}, prefix);
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_NE(show.out.find("s22gold = 700"), std::string::npos) << show.out << show.err;
    const ProgramRun set = Profile({"set", "gold", "1"}, prefix);
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("not saved"), std::string::npos) << set.err;
    const ProgramRun play = Program({"play", "--headless", "--profile", profile}, prefix);
    EXPECT_EQ(play.exitCode, 1) << play.err;
    // Stops with the program's message if there is no result, where the parser would only throw an
    // exception.
    ASSERT_NE(play.out.find('{'), std::string::npos) << play.err;
    const auto j = nlohmann::json::parse(play.out);
    EXPECT_EQ(j["stage"], 3) << "the stored progress is played, not a reset one";
    EXPECT_EQ(j["gold_before"], 700);
    EXPECT_NE(play.err.find("not saved"), std::string::npos) << play.err;
}

// The default profile is the player's alone, however permissive the umask: folders 700,
// files 600, whether a tool or the window made them.
TEST_F(ProgramInput, TheDefaultProfileIsPrivate) {
    const struct {
        const char* name;
        std::vector<std::string> args;
    } runs[] = {{"profile set", {"profile", "set", "gold", "5"}}, {"window", {"play", "--frames", "2"}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        // Each run gets an empty home, so the second one cannot profit from folders the first one
        // made.
        const fs::path home = dir / r.name;
        fs::create_directories(home);
        // A umask of 022 alone would give folders 755 and files 644, so the stricter bits must
        // come from the program. The variables that could name another place are removed, which
        // leaves the path under HOME.
        const ProgramRun run = Program(r.args, "umask 022; env -u XDG_DATA_HOME -u STAIRHOP_PROFILE -u DISPLAY HOME=" +
                                                   ShellQuoted(home.string()) +
                                                   " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const fs::path profileDir = home / ".local/share/stairhop";
        ASSERT_TRUE(fs::exists(profileDir / "prefs.db"));
        // The folders above the profile are checked as well, because the home started empty and
        // the program had to create them.
        for (const fs::path& folder : {home / ".local", home / ".local/share", profileDir})
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
        // Goes through the folder instead of a list of names, so the files kept beside the
        // database are held to the same rule.
        for (const auto& e : fs::directory_iterator(profileDir))
            EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
                << e.path();
    }
}

// Log lines carry outside text too (here the art folder named by the environment).
TEST_F(ProgramInput, LogLinesReachTheTerminalEscaped) {
    // The sequence in the name would change the title of a terminal. The folder is never created,
    // and the log line that mentions it carries the name to the error stream.
    const std::string art = (dir / "art\x1b]0;owned\x07").string();
    const ProgramRun run = Program({"shot", (dir / "o.png").string()},
                                   "env SDL_VIDEODRIVER=offscreen STAIRHOP_ART_DIR=" + ShellQuoted(art) + " ");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("art\\x1B]0;owned\\x07"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
}

// A profile in a folder this user may not enter is not an empty profile; one in a folder it
// may read but not write is read as it is, without the files a writer keeps beside it.
TEST_F(ProgramInput, AnotherUsersProfileIsReportedOrReadAsItIs) {
    const std::string prefix = AsOtherUser();
    // An empty prefix means the tests do not run as root. They would then own the profile
    // themselves, and there would be no other user to act as.
    if (prefix.empty() || prefix == "-") GTEST_SKIP() << "needs root and setpriv to act as another user";
    if (Program({"--version"}, prefix).exitCode != 0) GTEST_SKIP() << "the other user cannot run the program here";
    // A whole run is played so that the listings have something to show; the last check of this
    // test looks for one of its events.
    ASSERT_EQ(Program({"play", "--headless", "--profile", profile}).exitCode, 0);
    // The outer folder is open to everyone, so the refusal below can only come from the profile
    // folder itself.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    fs::permissions(profile, fs::perms::owner_all);
    const std::vector<std::vector<std::string>> listings = {
        {"profile", "--profile", profile, "show"}, {"events", "--profile", profile},
        {"achievements", "--profile", profile}, {"leaderboard", "--profile", profile}};
    for (const auto& args : listings) {
        const ProgramRun run = Program(args, prefix);
        // Reporting an empty profile with code 0 would hide that the real one could not be read.
        EXPECT_EQ(run.exitCode, 1) << args[0] << ": " << run.out << run.err;
        EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << args[0] << ": " << run.err;
    }
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(profile, readable);
    // The other user is neither the owner nor in the group, so the read bit for others is the one
    // that lets it in.
    fs::permissions(PrefsPath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    for (const auto& args : listings) {
        const ProgramRun run = Program(args, prefix);
        EXPECT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
        // SQLite keeps this file beside a database that uses write-ahead logging. It is looked for
        // after each listing, so the one that left it behind is named.
        EXPECT_FALSE(fs::exists(PrefsPath() + "-shm")) << args[0];
    }
    EXPECT_NE(Program({"events", "--profile", profile}, prefix).out.find("attribution  start"), std::string::npos);
}

TEST_F(ProgramInput, AnImmutableFolderShowsItsProgressAndSaysItCannotSave) {
    ASSERT_EQ(Profile({"set", "gold", "800"}).exitCode, 0);
    // An immutable folder refuses new files even to root, which permission bits do not. Setting
    // the flag needs rights and support that may be missing, hence the skip.
    if (std::system(("chattr +i " + ShellQuoted(profile) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system or user cannot make a folder immutable";
    // All three commands run before anything is checked. An ASSERT that failed while the flag was
    // set would leave a folder that the clean-up cannot delete.
    const ProgramRun show = Profile({"show"});
    const ProgramRun set = Profile({"set", "gold", "1"});
    const ProgramRun play = Program({"play", "--headless", "--profile", profile});
    ASSERT_EQ(std::system(("chattr -i " + ShellQuoted(profile)).c_str()), 0);
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_NE(show.out.find("s22gold = 800"), std::string::npos) << show.out << show.err;
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("not saved"), std::string::npos) << set.err;
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(play.out)["gold_before"], 800);
    // Read after the flag is gone: neither the refused set nor the run changed the stored gold.
    EXPECT_EQ(Stored()["s22gold"], 800);
}

// Files that may not grow (the shell's file-size limit, with its signal ignored) stand in
// for a full disk. The program's output goes through pipes, which the limit does not bind;
// both are pipelines the shell waits for, so nothing written is still on its way when the
// shell exits.
TEST_F(ProgramInput, AFullDiskFailsTheChangeWithItsReason) {
    ASSERT_EQ(Profile({"set", "gold", "900"}).exitCode, 0);
    // Bash puts the program into $0 and its arguments into $@. A limit of 0 stops files from
    // growing, and with the signal ignored a write fails with an error instead of ending the
    // program. Descriptor 3 carries the output stream past the inner cat, so the two streams stay
    // apart. PIPESTATUS[0] passes on the program's own exit code, where a pipeline would otherwise
    // return that of cat.
    const std::string full =
        "{ ( trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\" ) 2>&1 >&3 3>&- | cat >&2 3>&-; exit ${PIPESTATUS[0]}; } "
        "3>&1 | cat; exit ${PIPESTATUS[0]}";
    const std::string prefix = "bash -c " + ShellQuoted(full) + " ";
    const ProgramRun set = Profile({"set", "gold", "1"}, prefix);
    EXPECT_EQ(set.exitCode, 1) << set.err;
    EXPECT_NE(set.err.find("not saved"), std::string::npos) << set.err;
    const ProgramRun play = Program({"play", "--headless", "--profile", profile}, prefix);
    EXPECT_EQ(play.exitCode, 1) << play.err;
    // The stored gold can still be read, so the run starts from 900 and not from an empty profile.
    EXPECT_EQ(nlohmann::json::parse(play.out)["gold_before"], 900);
    EXPECT_EQ(Stored()["s22gold"], 900);
}

// A picture that did not reach the disk whole is a failure with its reason, and no partial
// file is left (an older picture at the place stays as it was).
TEST_F(ProgramInput, AShotThatCannotBeWrittenFailsAndLeavesNoPartialFile) {
    // The limit counts blocks of 1024 bytes here, so a file stops at 40 KiB. The picture is begun
    // and then breaks off, a case that a limit of 0 would not reach.
    const std::string limited =
        "{ ( trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\" ) 2>&1 >&3 3>&- | cat >&2 3>&-; exit ${PIPESTATUS[0]}; } "
        "3>&1 | cat; exit ${PIPESTATUS[0]}";
    const std::string offscreen = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    const fs::path old = File("old.png", "an older picture");
    // Three ways to fail: a device that reports a full disk on each write, a new file that breaks
    // off part way, and the same with an older picture already in place.
    const struct {
        std::string out, prefix;
    } cases[] = {{"/dev/full", offscreen}, {(dir / "new.png").string(), offscreen + "bash -c " + ShellQuoted(limited) + " "},
                 {old.string(), offscreen + "bash -c " + ShellQuoted(limited) + " "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const ProgramRun run = Program({"shot", c.out}, c.prefix);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        // The message names the path as it was given, followed by the reason.
        EXPECT_NE(run.err.find("cannot write " + c.out + ": "), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Listing the whole folder also finds a temporary file left under some other name.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"old.png", "out", "err"})) << "the program's own output files and no picture";
    EXPECT_EQ(ReadAll(old), "an older picture");
    // The same path works without the limit, which shows that the failures above came from the
    // limit and not from the path or the drawing.
    const ProgramRun written = Program({"shot", (dir / "new.png").string()}, offscreen);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    // A PNG file starts with one byte outside ASCII and then these three letters, hence the offset
    // of 1.
    EXPECT_EQ(ReadAll(dir / "new.png").substr(1, 3), "PNG");
}

}  // namespace
