#include "platform/PreferenceStore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; the crash test hands it to posix_spawn so the
// child inherits the environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using eng::PreferenceStore;

// A file that cannot be opened reads as an empty string, so callers that need real content check
// for emptiness or size themselves.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter replacement leaves no tail of the old content. MakeTruncated
// depends on that.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Raw SQL on a store's file, for states the store itself never produces.
void Sql(const std::string& path, const std::string& sql) {
    // This is a connection of its own, so it also works while a store has the same file open. The
    // function returns void because ASSERT macros can only leave void functions.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // SQLite leaves err null on success, and streaming a null char pointer is undefined, hence the
    // guard. The message belongs to SQLite's allocator and goes back through sqlite3_free, which
    // accepts null.
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in: " << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards pattern holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/prefs.db";
    }
    void TearDown() override {
        // Tests may leave read-only directories behind; give them back before removing.
        std::error_code ec;
        // Permissions are widened before increment() runs, because that is the step that descends
        // into the directory just visited. Errors go to ec rather than being thrown, so cleanup
        // cannot turn a finished test into a crash.
        for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
    }

    // Opens the store at path_ and insists that nothing unusual was reported.
    std::unique_ptr<PreferenceStore> Open() {
        // Starts as a non-empty marker: a store that never touched the message would fail the
        // check below just like one that reported a problem.
        std::string message = "not set";
        auto store = PreferenceStore::OpenFile(path_, &message);
        EXPECT_EQ(message, "");
        // An empty path is how a store shows that it runs from memory, so this also proves that
        // the file itself is in use.
        EXPECT_EQ(store->path(), path_);
        return store;
    }

    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        // Lists the names directly inside dir_ without descending. Directory order is unspecified,
        // so the names are sorted to let two listings be compared.
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::string path_;
};

struct Stored {
    std::string key;
    // Decides which of the two values counts: with a number present textValue is ignored, and
    // without one even an empty textValue is a real stored text.
    std::optional<int> intValue;  // text when absent
    std::string textValue;
};

const std::vector<Stored>& SampleValues() {
    // Covers both ends of the int range, zero, an empty text that must differ from an absent key,
    // digits that must stay text ("35"), and UTF-8 in a key as well as in a value.
    static const std::vector<Stored> values = {
        {"s22gold", 1250, ""},
        {"s22stage", 1, ""},
        {"s22zero", 0, ""},
        {"s22negative", -42, ""},
        {"s22min", INT_MIN, ""},
        {"s22max", INT_MAX, ""},
        {"s22characterInven", std::nullopt, "35"},
        {"s22empty", std::nullopt, ""},
        {"s22korean", std::nullopt, "스테이지 클리어! 골드 +100 🎉"},
        {"열쇠", std::nullopt, "한글 키"},
        {"A-upper", 7, ""},
    };
    return values;
}

void StoreAll(PreferenceStore& store, const std::vector<Stored>& values) {
    for (const auto& v : values) {
        if (v.intValue) {
            store.SetInt(v.key, *v.intValue);
        } else {
            store.SetString(v.key, v.textValue);
        }
    }
}

// Checks each value through both typed getters. The defaults 999 and "default" occur in no sample,
// so getting one back proves that the getter found no value of its type.
void ExpectHolds(const PreferenceStore& store, const std::vector<Stored>& values) {
    for (const auto& v : values) {
        SCOPED_TRACE("key " + v.key);
        EXPECT_TRUE(store.HasKey(v.key));
        if (v.intValue) {
            EXPECT_EQ(store.GetInt(v.key, 999), *v.intValue);
            // Asking for the other type yields the caller's default instead of a converted value:
            // 1250 is not returned as "1250".
            EXPECT_EQ(store.GetString(v.key, "default"), "default");
        } else {
            EXPECT_EQ(store.GetString(v.key, "default"), v.textValue);
            EXPECT_EQ(store.GetInt(v.key, 999), 999);
        }
    }
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningAndAllListsThemByKey) {
    const auto& values = SampleValues();
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the next opening reads it.
    StoreAll(*Open(), values);

    auto store = Open();
    ExpectHolds(*store, values);
    EXPECT_FALSE(store->HasKey("s22absent"));
    EXPECT_EQ(store->GetInt("s22absent", 60), 60);
    EXPECT_EQ(store->GetString("s22absent", "none"), "none");

    const auto all = store->All();
    ASSERT_EQ(all.size(), values.size());
    std::vector<std::string> expectedKeys;
    for (const auto& v : values) expectedKeys.push_back(v.key);
    // std::string compares its characters as unsigned bytes, which matches the byte order expected
    // of All(), even on platforms where char is signed.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].key, expectedKeys[i]);
        const auto& v = *std::find_if(values.begin(), values.end(), [&](const Stored& s) { return s.key == all[i].key; });
        EXPECT_EQ(all[i].isInt, v.intValue.has_value()) << v.key;
        if (v.intValue) {
            EXPECT_EQ(all[i].intValue, *v.intValue) << v.key;
        } else {
            EXPECT_EQ(all[i].textValue, v.textValue) << v.key;
        }
    }
    // Byte order: upper-case ASCII, then lower-case, then the Korean key (UTF-8 lead bytes).
    EXPECT_EQ(all.front().key, "A-upper");
    EXPECT_EQ(all.back().key, "열쇠");
}

TEST_F(PreferenceStoreTest, TypedReadsAndReplacingOneTypeByTheOther) {
    {
        auto store = Open();
        store->SetInt("s22gold", 10);
        store->SetString("s22characterInven", "12");
        EXPECT_EQ(store->GetString("s22gold", "fallback"), "fallback");
        EXPECT_EQ(store->GetInt("s22characterInven", -1), -1);
        EXPECT_TRUE(store->HasKey("s22gold"));
        EXPECT_TRUE(store->HasKey("s22characterInven"));

        // Each key now changes type. A leftover of the old type would show up below as a wrong
        // typed read or as more than two entries.
        store->SetString("s22gold", "ten");
        store->SetInt("s22characterInven", 12);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("s22gold", -1), -1);
    EXPECT_EQ(store->GetString("s22gold"), "ten");
    EXPECT_EQ(store->GetInt("s22characterInven", -1), 12);
    EXPECT_EQ(store->GetString("s22characterInven", "fallback"), "fallback");
    EXPECT_EQ(store->All().size(), 2u);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllPersist) {
    {
        auto store = Open();
        StoreAll(*store, SampleValues());
        store->DeleteKey("s22gold");
        store->DeleteKey("s22korean");
        // Deleting a key that was never set must pass quietly and leave the other entries alone.
        store->DeleteKey("s22never-set");
        EXPECT_FALSE(store->HasKey("s22gold"));
        EXPECT_EQ(store->GetInt("s22gold", 5), 5);
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("s22gold"));
        EXPECT_FALSE(store->HasKey("s22korean"));
        // Eleven samples less the two deleted ones leave nine; the key that was never set does not
        // change the count.
        EXPECT_EQ(store->All().size(), SampleValues().size() - 2);
        store->DeleteAll();
        EXPECT_TRUE(store->All().empty());
        EXPECT_FALSE(store->HasKey("s22stage"));
    }
    auto store = Open();
    EXPECT_TRUE(store->All().empty());
    store->SetInt("s22stage", 3);
    // The first store is still open here, so the value must already be visible in the file and
    // cannot be waiting for the destructor.
    EXPECT_EQ(Open()->GetInt("s22stage"), 3);
}

TEST_F(PreferenceStoreTest, SqlLookingKeysAndValuesAreStoredVerbatim) {
    // Quotes, comment marks, parameter markers and format directives would each change a statement
    // or message built by pasting text together. The last entry gives its length of 10 explicitly,
    // since its embedded NUL would otherwise end it after "nul".
    const std::vector<std::string> hostile = {
        "'",
        "\"",
        "''",
        "a'b",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "; DELETE FROM prefs;",
        "k'; UPDATE prefs SET ivalue = 0; --",
        "?1",
        ":key",
        "@v $w",
        "%s%n",
        "\\' \\\" \\\\",
        "/* comment */ --",
        std::string("nul\0inside", 10),
    };
    {
        auto store = Open();
        for (size_t i = 0; i < hostile.size(); ++i) {
            // Every string serves once as a key and once as a value, so both routes into the
            // database are covered. With 15 strings the store ends up holding 30 entries.
            store->SetInt(hostile[i], static_cast<int>(i) + 100);
            store->SetString("value" + std::to_string(i), hostile[i]);
        }
    }
    auto store = Open();
    EXPECT_EQ(store->All().size(), 2 * hostile.size());
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(store->GetInt(hostile[i], -1), static_cast<int>(i) + 100);
        EXPECT_EQ(store->GetString("value" + std::to_string(i)), hostile[i]);
    }
    // Had the key with the embedded NUL been cut at that byte, it would have been stored under
    // this shorter name.
    EXPECT_FALSE(store->HasKey("nul"));
}

struct CorruptionCase {
    // Becomes the suffix of the generated test name, so it must be unique in the suite and consist
    // of letters, digits or underscores.
    const char* name;
    // Leaves a damaged file at the path, given a directory to build it in.
    void (*make)(const std::string& path);
};

void MakeGarbage(const std::string& path) {
    std::string bytes;
    // The fixed seed makes the same 9000 bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 9000; ++i) bytes.push_back(static_cast<char>(rng() & 0xff));
    WriteFile(path, bytes);
}

// A real store with enough rows for several pages, cut off behind its first page.
void MakeTruncated(const std::string& path) {
    {
        // The inner scope closes the store before the file is read back as plain bytes.
        auto store = PreferenceStore::OpenFile(path);
        for (int i = 0; i < 400; ++i) store->SetString("s22key" + std::to_string(i), std::string(60, 'x'));
    }
    const std::string bytes = ReadFile(path);
    // The 400 texts of 60 characters make 24000 bytes by themselves, so a smaller file would mean
    // that the rows are not in it yet. The cut at 6000 would then not remove what it is meant to.
    ASSERT_GT(bytes.size(), 16384u);
    WriteFile(path, bytes.substr(0, 6000));
}

// A real store whose table pages were overwritten in the middle.
void MakeScribbled(const std::string& path) {
    {
        auto store = PreferenceStore::OpenFile(path);
        for (int i = 0; i < 400; ++i) store->SetString("s22key" + std::to_string(i), std::string(60, 'x'));
    }
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 16384u);
    // The start of the file, with SQLite's header, stays intact, so the damage cannot be
    // recognised from the header alone. The size check above keeps index 12999 in range.
    for (size_t i = 5000; i < 13000; ++i) bytes[i] = static_cast<char>(i * 37);
    WriteFile(path, bytes);
}

// A healthy SQLite file without a prefs table: it opens without error, and only a look at its
// schema tells it apart.
void MakeForeignDatabase(const std::string& path) { Sql(path, "CREATE TABLE scores(name TEXT, points INTEGER)"); }

// Here the table name fits but the columns do not, so checking that prefs exists is not enough to
// accept the file.
void MakeWrongTable(const std::string& path) { Sql(path, "CREATE TABLE prefs(name TEXT, value TEXT)"); }

// Combines the temporary directory of the fixture with one damage case per test instance.
class CorruptFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<CorruptionCase> {};

TEST_P(CorruptFileTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(path_);
    // A failed ASSERT inside make() leaves only that helper, so the test has to stop itself here.
    if (HasFatalFailure()) return;
    const std::string original = ReadFile(path_);
    // An empty file is a valid empty database to SQLite, so it would not exercise the rescue at
    // all.
    ASSERT_FALSE(original.empty());
    // An earlier rescue already took the first name.
    WriteFile(path_ + ".corrupt-1", "earlier");

    std::string message;
    {
        auto store = PreferenceStore::OpenFile(path_, &message);
        const std::string moved = path_ + ".corrupt-2";
        EXPECT_NE(message.find(path_), std::string::npos) << message;
        EXPECT_NE(message.find(moved), std::string::npos) << message;
        // The message has to fit on a single log line, even when it passes on text from SQLite.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Compared inside EXPECT_TRUE so that a mismatch prints the short note and not thousands
        // of binary bytes.
        EXPECT_TRUE(ReadFile(moved) == original) << "the moved file differs from the damaged one";
        EXPECT_EQ(ReadFile(path_ + ".corrupt-1"), "earlier");
        EXPECT_EQ(store->path(), path_);
        EXPECT_TRUE(store->All().empty());
        store->SetInt("s22gold", 77);
    }
    // Open() also insists on an empty message, so the replacement file must be healthy and must
    // not be reported a second time.
    EXPECT_EQ(Open()->GetInt("s22gold"), 77);
}

// The last argument names the instances after their case, giving a suffix such as "/Garbage" in
// place of a bare index.
INSTANTIATE_TEST_SUITE_P(Damage, CorruptFileTest,
                         ::testing::Values(CorruptionCase{"Garbage", MakeGarbage},
                                           CorruptionCase{"Truncated", MakeTruncated},
                                           CorruptionCase{"Scribbled", MakeScribbled},
                                           CorruptionCase{"ForeignDatabase", MakeForeignDatabase},
                                           CorruptionCase{"WrongTable", MakeWrongTable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, LogSiblingsMoveWithTheDamagedFile) {
    MakeGarbage(path_);
    WriteFile(path_ + "-wal", "log bytes");
    WriteFile(path_ + "-shm", "shm bytes");
    std::string message;
    auto store = PreferenceStore::OpenFile(path_, &message);
    EXPECT_NE(message.find(path_ + ".corrupt-1"), std::string::npos) << message;
    // The suffix follows the new name, because SQLite looks for a log under the database's full
    // name plus "-wal". Left under the old name, the log would sit beside the fresh database
    // instead.
    EXPECT_EQ(ReadFile(path_ + ".corrupt-1-wal"), "log bytes");
    // SQLite rebuilds its shared-memory index whenever it looks at a database; only the
    // move is ours to promise.
    EXPECT_TRUE(fs::exists(path_ + ".corrupt-1-shm"));
    store->SetInt("s22stage", 2);
    EXPECT_EQ(Open()->GetInt("s22stage"), 2);
}

TEST_F(PreferenceStoreTest, UnreadableRowsReadAsAbsentAndAreReplacedBySets) {
    {
        auto store = Open();
        store->SetInt("s22gold", 300);
        store->SetInt("s22stage", 4);
    }
    // Four ways for a row to be unusable: 5000000000 exceeds the int maximum of 2147483647, 'abc'
    // is text in the integer column, 7 is an unknown kind, and s22stage is switched to kind 1
    // while its svalue is null.
    Sql(path_,
        "INSERT INTO prefs VALUES('s22huge', 0, 5000000000, NULL);"
        "INSERT INTO prefs VALUES('s22textint', 0, 'abc', NULL);"
        "INSERT INTO prefs VALUES('s22oddkind', 7, 1, 'x');"
        "UPDATE prefs SET svalue = NULL, kind = 1 WHERE key = 's22stage';");
    std::string message;
    auto store = PreferenceStore::OpenFile(path_, &message);
    for (const char* key : {"s22huge", "s22textint", "s22oddkind", "s22stage"}) {
        EXPECT_NE(message.find(key), std::string::npos) << key << " in: " << message;
        EXPECT_FALSE(store->HasKey(key)) << key;
    }
    EXPECT_EQ(store->path(), path_);
    // One bad row must not cost the good ones: the intact value survives and, as checked below,
    // the file is not moved aside.
    EXPECT_EQ(store->GetInt("s22gold"), 300);
    EXPECT_EQ(store->GetInt("s22huge", -1), -1);
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));

    store->SetInt("s22huge", 12);
    // The old store must be gone before the next opening. A plain assignment would open the new
    // one first and close the old one afterwards.
    store.reset();
    std::string again;
    store = PreferenceStore::OpenFile(path_, &again);
    EXPECT_EQ(store->GetInt("s22huge"), 12);
    // Only this key has to vanish from the report. The other three rows are still bad, which is
    // why the test does not use Open() with its demand for an empty message.
    EXPECT_EQ(again.find("s22huge"), std::string::npos) << again;
}

struct UnusableCase {
    const char* name;
    bool needsNonRoot;  // permission bits do not stop root
    // Prepares the directory; returns the path to open inside it.
    std::string (*make)(const std::string& dir);
};

class UnusableLocationTest : public PreferenceStoreTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableLocationTest, FallsBackToMemoryAndSaysSo) {
    // Root can write despite the permission bits, so the store would open normally and the
    // expectations below would not apply.
    if (GetParam().needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    const std::string path = GetParam().make(dir_);
    // Taken after make() has set the scene, so the final comparison shows only what the store
    // itself added or removed at the top level of the directory.
    const auto before = FilesInDir();

    std::string message;
    auto store = PreferenceStore::OpenFile(path, &message);
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("memory"), std::string::npos) << message;
    // The empty path marks the fallback to memory; reads and writes below still have to work for
    // the rest of the session.
    EXPECT_EQ(store->path(), "");
    store->SetInt("s22gold", 5);
    store->SetString("s22characterInven", "2");
    EXPECT_EQ(store->GetInt("s22gold"), 5);
    EXPECT_EQ(store->GetString("s22characterInven"), "2");
    store.reset();
    EXPECT_EQ(FilesInDir(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnusableLocationTest,
    ::testing::Values(
        UnusableCase{"ParentIsAFile", false,
                     [](const std::string& dir) {
                         // A regular file stands where a directory is needed, so the missing
                         // directory below it cannot be created, not even by root.
                         WriteFile(dir + "/plain", "x");
                         return dir + "/plain/stairhop/prefs.db";
                     }},
        UnusableCase{"PathIsADirectory", false,
                     [](const std::string& dir) {
                         // The path exists but is a directory, which SQLite cannot open as a
                         // database file.
                         fs::create_directory(dir + "/prefs.db");
                         return dir + "/prefs.db";
                     }},
        UnusableCase{"ReadOnlyDirectory", true,
                     [](const std::string& dir) {
                         fs::create_directory(dir + "/locked");
                         // Read and execute let the directory be listed and entered, but without
                         // write permission no file can be created in it.
                         fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
                         return dir + "/locked/prefs.db";
                     }},
        UnusableCase{"DamagedFileInReadOnlyDirectory", true,
                     [](const std::string& dir) {
                         fs::create_directory(dir + "/locked");
                         // The damaged file has to be written before the permissions are taken
                         // away. Afterwards it can neither be renamed nor replaced, so the usual
                         // rescue is impossible.
                         MakeGarbage(dir + "/locked/prefs.db");
                         fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
                         return dir + "/locked/prefs.db";
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, ReadOnlyFileIsLoadedIntoMemoryAndLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    StoreAll(*Open(), SampleValues());
    const std::string original = ReadFile(path_);
    // Replaces all permission bits, leaving 0400. The directory stays writable, so renaming the
    // file would still be possible and the test can show that it does not happen.
    fs::permissions(path_, fs::perms::owner_read);

    std::string message;
    auto store = PreferenceStore::OpenFile(path_, &message);
    EXPECT_NE(message.find(path_), std::string::npos) << message;
    EXPECT_NE(message.find("not be saved"), std::string::npos) << message;
    EXPECT_EQ(store->path(), "");
    // Unlike the unusable locations, this file is readable, so the session starts with its values
    // and not with an empty store.
    ExpectHolds(*store, SampleValues());
    store->SetInt("s22gold", 1);
    EXPECT_EQ(store->GetInt("s22gold"), 1);
    store.reset();
    EXPECT_EQ(ReadFile(path_), original);
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
}

TEST_F(PreferenceStoreTest, MissingDirectoriesAreCreatedPrivate) {
    const std::string nested = dir_ + "/a/b";
    std::string message;
    auto store = PreferenceStore::OpenFile(PreferenceStore::PathInProfileDir(nested), &message);
    EXPECT_EQ(message, "");
    EXPECT_EQ(store->path(), nested + "/prefs.db");
    // Both levels are checked, since a private innermost directory could still sit inside a newly
    // made parent that others can read.
    for (const std::string& d : {dir_ + "/a", nested}) {
        struct stat st {};
        ASSERT_EQ(::stat(d.c_str(), &st), 0) << d;
        // The mask drops the file type bits that st_mode also carries; 0700 leaves access to the
        // owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    store->SetInt("s22stage", 9);
    EXPECT_TRUE(fs::exists(nested + "/prefs.db"));
}

// A write the database refuses (a trigger stands in for a full disk) leaves the cache at what
// the disk holds, logs once per run of failures and never throws.
TEST_F(PreferenceStoreTest, RefusedWritesKeepTheCacheEqualToTheDisk) {
    auto store = Open();
    store->SetInt("s22gold", 3);
    store->SetString("s22characterInven", "1");
    // The first trigger refuses inserts of keys beginning with s22, the second refuses deleting
    // one particular key. Neither reacts to UPDATE, which lets the later raw UPDATE through, and
    // the key "other" matches neither, so writing it succeeds.
    Sql(path_,
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs WHEN NEW.key LIKE 's22%' "
        "BEGIN SELECT RAISE(ABORT, 'simulated disk full'); END;"
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON prefs WHEN OLD.key = 's22characterInven' "
        "BEGIN SELECT RAISE(ABORT, 'simulated disk full'); END;");

    ::testing::internal::CaptureStderr();
    store->SetInt("s22gold", 50);
    store->SetString("s22gold", "fifty");
    store->SetInt("s22new", 1);
    store->DeleteKey("s22characterInven");
    // ABORT undoes the whole statement, so the refused row also keeps s22gold in the table and the
    // cache must keep both.
    store->DeleteAll();
    const std::string firstLog = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->GetInt("s22gold"), 3);
    EXPECT_FALSE(store->HasKey("s22new"));
    EXPECT_EQ(store->GetString("s22characterInven"), "1");
    // Five writes failed, but only the first is logged; the other four are merely counted.
    EXPECT_EQ(std::count(firstLog.begin(), firstLog.end(), '\n'), 1) << firstLog;
    EXPECT_NE(firstLog.find("s22gold"), std::string::npos) << firstLog;
    EXPECT_NE(firstLog.find("simulated disk full"), std::string::npos) << firstLog;

    // Another writer changed the key meanwhile: after the refused write the cache follows the disk.
    Sql(path_, "UPDATE prefs SET ivalue = 9 WHERE key = 's22gold'");
    ::testing::internal::CaptureStderr();
    // The sixth failure in the run. With the four silent ones before it, this makes the "5 more
    // failed writes" that the next successful write reports.
    store->SetInt("s22gold", 60);
    EXPECT_EQ(store->GetInt("s22gold"), 9);
    store->SetInt("other", 1);
    const std::string secondLog = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(secondLog.find("works again after 5 more failed writes"), std::string::npos) << secondLog;
    EXPECT_EQ(store->GetInt("other"), 1);

    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("s22gold"), 9);
    EXPECT_EQ(store->GetString("s22characterInven"), "1");
    EXPECT_EQ(store->GetInt("other"), 1);
    EXPECT_FALSE(store->HasKey("s22new"));
}

// Several integers set together land together: a refusal of the last leaves the first
// unchanged on disk and in the cache, so a balance and what is owed to it never disagree.
TEST_F(PreferenceStoreTest, SetIntsCommitsAllOrNone) {
    auto store = Open();
    ASSERT_TRUE(store->SetInts({{"s22gold", 3}, {"s22rewardowed", 40}}));
    Sql(path_,
        "CREATE TRIGGER refuse_owed BEFORE INSERT ON prefs WHEN NEW.key = 's22rewardowed' AND NEW.ivalue = 0 "
        "BEGIN SELECT RAISE(ABORT, 'simulated disk full'); END;");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store->SetInts({{"s22gold", 43}, {"s22rewardowed", 0}}));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("s22rewardowed"), std::string::npos) << log;
    EXPECT_EQ(store->GetInt("s22gold"), 3);
    EXPECT_EQ(store->GetInt("s22rewardowed"), 40);
    EXPECT_NE(store->LastWriteError().find("simulated disk full"), std::string::npos) << store->LastWriteError();

    // The store is not left inside the refused transaction: later writes commit.
    ASSERT_TRUE(store->SetInts({{"s22gold", 50}, {"s22stage", 2}}));
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("s22gold"), 50);
    EXPECT_EQ(store->GetInt("s22stage"), 2);
    EXPECT_EQ(store->GetInt("s22rewardowed"), 40);
}

TEST(PreferenceStorePaths, DefaultPathFollowsTheEnvironment) {
    // A null pointer means the variable is unset, which the table keeps apart from an empty one.
    // The rows fix the precedence: profile directory, then data directory, then home. Empty values
    // count as unset, a relative data directory is passed over, and a trailing slash is not
    // doubled.
    struct Case {
        const char* profile;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/p/prof", "/x", "/h", "/p/prof/prefs.db"},
        {"/p/prof/", nullptr, "/h", "/p/prof/prefs.db"},
        {"", "/x/data", "/h", "/x/data/stairhop/prefs.db"},
        {nullptr, "/x/data", "/h", "/x/data/stairhop/prefs.db"},
        {nullptr, "relative/data", "/h", "/h/.local/share/stairhop/prefs.db"},
        {nullptr, "", "/home/player", "/home/player/.local/share/stairhop/prefs.db"},
        {nullptr, nullptr, "/home/player", "/home/player/.local/share/stairhop/prefs.db"},
    };
    auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    for (const auto& c : cases) {
        set("STAIRHOP_PROFILE", c.profile);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(PreferenceStore::DefaultPath(), c.expected)
            << (c.profile ? c.profile : "(unset)") << " " << (c.xdg ? c.xdg : "(unset)");
    }
    // Without HOME the account's home directory is used.
    ::unsetenv("HOME");
    const std::string noHome = PreferenceStore::DefaultPath();
    const std::string tail = "/.local/share/stairhop/prefs.db";
    // The subtraction in the next check is unsigned and would wrap for a shorter path, so the
    // length is asserted first. A strictly longer path also means that some home directory
    // precedes the tail.
    ASSERT_GT(noHome.size(), tail.size());
    EXPECT_EQ(noHome.substr(noHome.size() - tail.size()), tail);
    EXPECT_NE(noHome, tail);
    EXPECT_EQ(PreferenceStore::PathInProfileDir("/d"), "/d/prefs.db");
}

TEST(PreferenceStoreMemory, WorksWithoutAFile) {
    auto store = PreferenceStore::OpenInMemory();
    EXPECT_EQ(store->path(), "");
    StoreAll(*store, SampleValues());
    ExpectHolds(*store, SampleValues());
    // Every change is kept as asked, so nothing counts as unsaved and no screen warns.
    EXPECT_TRUE(store->SetInt("replaced", 1));
    EXPECT_TRUE(store->SetString("replaced", "text"));
    EXPECT_EQ(store->GetString("replaced"), "text");
    EXPECT_TRUE(store->DeleteKey("replaced"));
    EXPECT_FALSE(store->HasKey("replaced"));
    // A memory store opened on purpose counts as persistent although its path is empty, so path()
    // and IsPersistent() answer different questions.
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->UnsavedChanges(), 0);
    EXPECT_EQ(store->LastWriteError(), "");
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_TRUE(store->All().empty());
}

// ---- Crash safety: a writer killed at random instants never loses an acknowledged write.

struct Writer {
    // Stays -1 when the pipe or the spawn fails, which the caller tests before it signals or waits
    // for the process.
    pid_t pid = -1;
    int out = -1;  // read end of its stdout
};

Writer SpawnWriter(const std::string& path, long long first) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order, so the write end must become stdout before the
    // originals are closed. The parent closes its own copy of the write end too; otherwise reading
    // would never reach end of file after the child dies.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string firstText = std::to_string(first);
    std::string tool = STAIRHOP_TOOL_prefs_crash_writer;
    // posix_spawn wants mutable char pointers although it does not alter the strings. They point
    // into local strings that must live until the call returns.
    std::vector<char*> argv = {tool.data(), const_cast<char*>(path.c_str()), const_cast<char*>(firstText.c_str()),
                               nullptr};
    Writer w;
    // Returns an error number directly instead of setting errno, and takes the tool's path as
    // given without searching PATH.
    const int rc = posix_spawn(&w.pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }
    w.out = fds[0];
    return w;
}

// Reads whole lines from fd into lines; false on end of output or after timeoutMs of silence.
bool ReadLines(int fd, std::string& pending, std::vector<std::string>& lines, int timeoutMs) {
    // Waits for the first byte only, so the timeout measures silence and not the total time. When
    // the writer is gone poll still reports the descriptor, and read then returns 0, which ends
    // the reading.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    // A read may stop in the middle of a line. With "ack 12\nack 1" in hand, "ack 12" is delivered
    // and "ack 1" stays in pending until a later "3\n" completes it to "ack 13".
    pending.append(buf, static_cast<size_t>(n));
    size_t start = 0, nl;
    while ((nl = pending.find('\n', start)) != std::string::npos) {
        lines.push_back(pending.substr(start, nl - start));
        start = nl + 1;
    }
    pending.erase(0, start);
    // True means that bytes arrived, not that a line was completed, so callers loop on the result
    // and look at lines themselves.
    return true;
}

TEST_F(PreferenceStoreTest, KilledWriterNeverLosesAcknowledgedWrites) {
    constexpr int kTrials = 40;
    constexpr int kKeys = 50;
    // Fixes the kill targets and delays for every run; the exact instant of the kill still depends
    // on scheduling.
    std::mt19937 rng(20240611);
    // What the store must hold: per key the last acknowledged (or, after a reopen, observed) value.
    std::map<std::string, int> expectInt;
    std::optional<std::string> expectText;
    long long next = 0;
    int trialsWithoutAck = 0;

    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // About one run in seven is killed before its first acknowledgement, often while opening.
        const int ackTarget = rng() % 7 == 0 ? 0 : static_cast<int>(rng() % 300);
        // Up to 1499 microseconds more move the kill to varying points within a write, not just
        // right after an acknowledgement.
        const auto extraDelay = std::chrono::microseconds(rng() % 1500);
        Writer w = SpawnWriter(path_, next);
        ASSERT_GT(w.pid, 0);

        std::vector<std::string> lines;
        std::string pending;
        while (static_cast<int>(lines.size()) < ackTarget && ReadLines(w.out, pending, lines, 10000)) {
        }
        std::this_thread::sleep_for(extraDelay);
        ASSERT_EQ(::kill(w.pid, SIGKILL), 0);
        // The pipe keeps what was written before the kill, and those lines are acknowledgements
        // too. Skipping them would make newer values in the store look wrong.
        while (ReadLines(w.out, pending, lines, 10000)) {
        }
        ::close(w.out);
        int status = 0;
        ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
        // A writer that failed or finished by itself would leave a store that was never
        // interrupted, so only death by SIGKILL counts as a trial.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended by itself, status " << status << ", after " << lines.size() << " acks";

        // Acknowledgements must continue without a gap. With next at 120 and three lines, steps
        // 120 to 122 are acknowledged under k20 to k22, and step 123 under k23 is the one that may
        // have been interrupted.
        long long lastAck = next - 1;
        for (const auto& line : lines) {
            ASSERT_EQ(line, "ack " + std::to_string(lastAck + 1));
            ++lastAck;
            expectInt["k" + std::to_string(lastAck % kKeys)] = static_cast<int>(lastAck);
            expectText = "단계 " + std::to_string(lastAck);
        }
        if (lines.empty()) ++trialsWithoutAck;
        const long long inFlight = lastAck + 1;
        const std::string inFlightKey = "k" + std::to_string(inFlight % kKeys);
        const std::string inFlightText = "단계 " + std::to_string(inFlight);

        // Open() accepts no message, so recovery after a kill has to be silent as well as
        // complete.
        auto store = Open();
        ASSERT_FALSE(fs::exists(path_ + ".corrupt-1"));
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "k" + std::to_string(k);
            const auto expected = expectInt.find(key);
            // The interrupted step may have landed or not. If its value is there it is accepted;
            // otherwise the key must still hold its earlier expected value or be absent.
            const bool mayBeInFlight = key == inFlightKey && store->GetInt(key, -1) == inFlight;
            if (mayBeInFlight) continue;
            if (expected == expectInt.end()) {
                EXPECT_FALSE(store->HasKey(key)) << key << " = " << store->GetInt(key, -1);
            } else {
                EXPECT_EQ(store->GetInt(key, -1), expected->second) << key;
            }
        }
        const std::string text = store->GetString("s22text", "(absent)");
        // Finding the new text without the new integer would mean that a later write survived
        // while an earlier one was lost.
        if (text == inFlightText) {
            // The text is written after the integer of the same step.
            EXPECT_EQ(store->GetInt(inFlightKey, -1), inFlight);
        } else {
            EXPECT_EQ(text, expectText.value_or("(absent)"));
        }
        if (HasFailure()) return;

        // What was found is the starting point of the next run.
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "k" + std::to_string(k);
            // Adopts an interrupted write that did land, because from now on it must not disappear
            // again.
            if (store->HasKey(key)) expectInt[key] = store->GetInt(key);
        }
        if (store->HasKey("s22text")) expectText = store->GetString("s22text");
        // The interrupted number is not used again. If the next run repeated it, a value left by
        // this run could not be told from one newly written.
        next = inFlight + 1;
    }
    // The random instants must reach both phases: before the first write and amid the writes.
    EXPECT_GT(trialsWithoutAck, 0);
    // About six trials in seven wait for 150 acknowledgements on average, roughly 5100 steps over
    // 40 trials, so 2000 leaves room while still catching a writer that hardly gets going.
    EXPECT_GT(next, 2000);
}

}  // namespace

namespace {

// The key index emptied behind the table's back: the rows are all there, only the index
// that finds them is wrong. Rebuilding it keeps every value in place.
TEST_F(PreferenceStoreTest, DamageOnlyInTheIndexIsRepairedInPlace) {
    StoreAll(*Open(), SampleValues());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The root page number tells where the index begins in the file; it is looked up because it
    // depends on how the tables were created.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int pageSize = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // Both statements are finalized by now, as sqlite3_close refuses a connection that still has
    // open ones. It must be closed before the file is edited as plain bytes.
    sqlite3_close(db);
    // Pages still waiting in the log would take precedence over the main file and hide the edit
    // made below.
    ASSERT_FALSE(fs::exists(path_ + "-wal") && fs::file_size(path_ + "-wal") > 0) << "the log must be folded in";

    // An empty index leaf page in place of the index's root.
    std::string bytes = ReadFile(path_);
    // SQLite numbers pages from 1, so with pages of 4096 bytes a root page of 3 begins at byte
    // 8192.
    const size_t at = static_cast<size_t>(root - 1) * static_cast<size_t>(pageSize);
    ASSERT_LE(at + static_cast<size_t>(pageSize), bytes.size());
    std::string page(static_cast<size_t>(pageSize), '\0');
    page[0] = 0x0A;
    // Bytes 5 and 6 hold the start of the cell area, high byte first. An empty page has it at the
    // page's end: 4096 is 0x1000, stored as 0x10 and 0x00. The cell count stays zero.
    page[5] = static_cast<char>((pageSize >> 8) & 0xff);
    page[6] = static_cast<char>(pageSize & 0xff);
    bytes.replace(at, static_cast<size_t>(pageSize), page);
    WriteFile(path_, bytes);

    std::string message;
    auto store = PreferenceStore::OpenFile(path_, &message);
    EXPECT_NE(message.find("index"), std::string::npos) << message;
    EXPECT_NE(message.find("rebuilt"), std::string::npos) << message;
    EXPECT_EQ(store->path(), path_);
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    // HasKey and the getters must find every sample again, which shows that the rows were kept and
    // not replaced by an empty table.
    ExpectHolds(*store, SampleValues());
    EXPECT_TRUE(store->SetInt("s22gold", 5));
    store.reset();
    EXPECT_EQ(Open()->GetInt("s22gold"), 5);
}

// Inside one process several stores on a path share the writer lock (a second connection of
// the same game must not lock itself out); the write results and counters say what was kept.
TEST_F(PreferenceStoreTest, StoresOfOneProcessShareTheWriterLockAndReportWrites) {
    auto first = Open();
    // Opened while the first store is alive. Open() checks for an empty message, so a refused lock
    // would already fail here.
    auto second = Open();
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_TRUE(second->IsPersistent());
    EXPECT_TRUE(second->SetInt("s22gold", 3));
    EXPECT_EQ(second->UnsavedChanges(), 0);

    // Opened for reading while both writers are alive; it must see the value the second one has
    // just written. The null message pointer means the caller wants no report.
    auto reader = PreferenceStore::OpenFile(path_, nullptr, PreferenceStore::Access::Read);
    EXPECT_FALSE(reader->IsPersistent());
    EXPECT_EQ(reader->GetInt("s22gold"), 3);
    // The false result says that the value was not saved, not that it was ignored: the view itself
    // goes on to return 4.
    EXPECT_FALSE(reader->SetInt("s22gold", 4));
    EXPECT_EQ(reader->GetInt("s22gold"), 4) << "the view keeps its change in memory";
    EXPECT_EQ(reader->UnsavedChanges(), 1);
    EXPECT_NE(reader->LastWriteError().find("not saved"), std::string::npos);
    reader.reset();
    first.reset();
    second.reset();
    // The file still holds 3, so the reader's change ended with the reader.
    EXPECT_EQ(Open()->GetInt("s22gold"), 3);
}

}  // namespace
