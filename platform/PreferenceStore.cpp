#include "platform/PreferenceStore.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Log.h"

namespace eng {

namespace {

// The kind column tells the two value types apart, so a text "5" and the integer 5 stay
// distinct and a typed read of the other type falls back to its default.
constexpr int kKindInt = 0;
constexpr int kKindText = 1;

// Preference files are small; if another process (a profile tool) holds the write lock,
// waiting this long is better than losing the write.
constexpr int kBusyTimeoutMs = 2000;

// At most this many ignored rows are named one by one in the opening message.
constexpr int kNamedBadRows = 5;

const char* const kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ivalue INTEGER, svalue TEXT)";
const char* const kSetInt = "INSERT OR REPLACE INTO prefs(key, kind, ivalue, svalue) VALUES(?1, 0, ?2, NULL)";
const char* const kSetText = "INSERT OR REPLACE INTO prefs(key, kind, ivalue, svalue) VALUES(?1, 1, NULL, ?2)";
const char* const kDeleteOne = "DELETE FROM prefs WHERE key = ?1";
const char* const kDeleteAll = "DELETE FROM prefs";
const char* const kSelectOne = "SELECT key, kind, ivalue, svalue FROM prefs WHERE key = ?1";
const char* const kSelectAll = "SELECT key, kind, ivalue, svalue FROM prefs";

struct Value {
    bool isInt = false;
    int intValue = 0;
    std::string textValue;
};

// Quoted for messages: keys come from the game but may hold anything.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

void AppendLine(std::string& to, const std::string& line) {
    if (line.empty()) return;
    if (!to.empty()) to += '\n';
    to += line;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ParentDir(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p with private permissions for every directory it has to create; the progress of
// a player is nobody else's business. Returns an empty string or the reason of failure.
std::string MakeDirs(const std::string& dir) {
    if (dir.empty() || dir == "/") return "";
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "";
        return dir + " is not a directory";
    }
    if (std::string err = MakeDirs(ParentDir(dir)); !err.empty()) return err;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create directory " + dir + ": " + std::strerror(errno);
    }
    return "";
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Turns one stored row into a value; a row this store could not have written (hand-edited,
// or written by a damaged build) yields the reason it is ignored instead.
bool DecodeRow(sqlite3_stmt* st, std::string& key, Value& value, std::string& problem) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
        problem = "a row whose key is not text";
        return false;
    }
    key = ColumnText(st, 0);
    const int kindType = sqlite3_column_type(st, 1);
    const sqlite3_int64 kind = kindType == SQLITE_INTEGER ? sqlite3_column_int64(st, 1) : -1;
    if (kind == kKindInt) {
        if (sqlite3_column_type(st, 2) != SQLITE_INTEGER) {
            problem = "key " + Quoted(key) + ": integer entry without an integer value";
            return false;
        }
        const sqlite3_int64 v = sqlite3_column_int64(st, 2);
        if (v < INT_MIN || v > INT_MAX) {
            problem = "key " + Quoted(key) + ": value " + std::to_string(v) + " does not fit 32 bits";
            return false;
        }
        value = Value{true, static_cast<int>(v), {}};
        return true;
    }
    if (kind == kKindText) {
        if (sqlite3_column_type(st, 3) != SQLITE_TEXT) {
            problem = "key " + Quoted(key) + ": text entry without a text value";
            return false;
        }
        value = Value{false, 0, ColumnText(st, 3)};
        return true;
    }
    problem = "key " + Quoted(key) + ": unknown entry kind";
    return false;
}

// The database connection with its statements and the cache in front of it.
struct StoreDb {
    sqlite3* db = nullptr;
    sqlite3_stmt* setInt = nullptr;
    sqlite3_stmt* setText = nullptr;
    sqlite3_stmt* deleteOne = nullptr;
    sqlite3_stmt* deleteAll = nullptr;
    sqlite3_stmt* selectOne = nullptr;
    std::string where;  // names the database in log lines
    // Mirrors the rows on disk, so reads cost no SQL; only changed after SQLite has accepted
    // the change, or re-read from disk after a failed one.
    std::map<std::string, Value, std::less<>> cache;
    bool failing = false;
    long suppressedFailures = 0;
    // A view of a file whose changes cannot be saved: every change stays in memory.
    bool view = false;
    std::string notSaved;
    long unsaved = 0;
    std::string lastError;
    std::string readError;

    StoreDb() = default;
    StoreDb(const StoreDb&) = delete;
    StoreDb& operator=(const StoreDb&) = delete;
    ~StoreDb() { Close(); }

    void Close() {
        for (sqlite3_stmt** st : {&setInt, &setText, &deleteOne, &deleteAll, &selectOne}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Closes a database judged damaged without letting SQLite fold its WAL into it first, so
    // the file that is moved aside holds exactly what was found.
    void CloseUntouched() {
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Prepare(const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
    }

    bool PrepareAll() {
        return Prepare(kSetInt, &setInt) && Prepare(kSetText, &setText) && Prepare(kDeleteOne, &deleteOne) &&
               Prepare(kDeleteAll, &deleteAll) && Prepare(kSelectOne, &selectOne);
    }

    static void BindKey(sqlite3_stmt* st, const std::string& key) {
        sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    // Runs one autocommit write; true once SQLite has committed it.
    bool Run(sqlite3_stmt* st, const std::string& key) {
        const int rc = sqlite3_step(st);
        const std::string error = rc == SQLITE_DONE ? std::string() : Error();
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) {
            NoteSuccess();
            return true;
        }
        NoteFailure(key, error);
        return false;
    }

    // A full disk fails every write the game makes (several per coin): the first failure is
    // logged, the rest are counted until a write goes through again.
    void NoteFailure(const std::string& key, const std::string& error) {
        ++unsaved;
        lastError = "could not save " + (key.empty() ? std::string("the deletion of all keys") : "key " + Quoted(key)) +
                    " in " + where + ": " + error;
        if (failing) {
            ++suppressedFailures;
            return;
        }
        failing = true;
        Log::WriteStderr("PreferenceStore: could not save " +
                         (key.empty() ? std::string("the deletion of all keys") : "key " + Quoted(key)) + " in " + where +
                         ": " + error + " (further failures are counted, not logged)");
    }

    void NoteSuccess() {
        if (!failing) return;
        Log::WriteStderr("PreferenceStore: saving in " + where + " works again after " +
                         std::to_string(suppressedFailures) + " more failed writes");
        failing = false;
        suppressedFailures = 0;
    }

    // After a failed write the cache takes whatever the disk now holds for the key; when even
    // that cannot be read, the cached value (the last one known to be on disk) stays.
    void RefreshKey(const std::string& key) {
        BindKey(selectOne, key);
        int rc = sqlite3_step(selectOne);
        if (rc == SQLITE_ROW) {
            std::string storedKey, problem;
            Value value;
            if (DecodeRow(selectOne, storedKey, value, problem)) {
                cache[key] = value;
            } else {
                cache.erase(key);
            }
            rc = sqlite3_step(selectOne);
        } else if (rc == SQLITE_DONE) {
            cache.erase(key);
        }
        sqlite3_reset(selectOne);
        sqlite3_clear_bindings(selectOne);
    }

    // Fills the cache from the table; rows that cannot be read are left on disk untouched
    // (a later set of the same key replaces them) and reported in notes.
    bool Load(std::string& notes) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, kSelectAll, -1, &st, nullptr) != SQLITE_OK) return false;
        std::map<std::string, Value, std::less<>> rows;
        std::vector<std::string> problems;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key, problem;
            Value value;
            if (DecodeRow(st, key, value, problem)) {
                rows[key] = std::move(value);
            } else {
                problems.push_back(std::move(problem));
            }
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return false;
        cache = std::move(rows);
        if (!problems.empty()) {
            std::string line = "Ignored " + std::to_string(problems.size()) + " unreadable entr" +
                               (problems.size() == 1 ? "y" : "ies") + " in " + where + " (they read as absent):";
            for (size_t i = 0; i < problems.size() && i < kNamedBadRows; ++i) line += (i ? "; " : " ") + problems[i];
            if (problems.size() > kNamedBadRows) line += "; ...";
            AppendLine(notes, line);
        }
        return true;
    }

    void ReloadAll() {
        std::string notes;
        Load(notes);
    }
};

// ReadOnly: the file is sound and its values are in the cache, but it cannot be written.
enum class OpenOutcome { Ok, Corrupt, Unusable, ReadOnly };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Unusable;
    std::string reason;  // why the file is corrupt or unusable
    std::string notes;   // remarks about an opened store
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The integrity check reports "ok" as its single row on a sound database, otherwise up to a
// hundred descriptions of what is wrong; the first is enough to tell the player. Unlike the
// quick check it also compares the key index with the table, so damage confined to the
// index is found while it can still be rebuilt from the rows.
int QuickCheck(StoreDb& impl, std::string& finding) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(impl.db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        finding = impl.Error();
        return rc;
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const std::string first = ColumnText(st, 0);
        if (first != "ok") finding = "integrity check failed: " + first;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) finding = impl.Error();
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? (finding.empty() ? SQLITE_OK : SQLITE_CORRUPT) : rc;
}

// Accepts a database that has our table with a key primary key and the value columns, or one
// without any table at all (new, or created by a run that died before its first statement).
bool CheckSchema(StoreDb& impl, bool& needsTable, std::string& problem) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl.db, "PRAGMA table_info(prefs)", -1, &st, nullptr) != SQLITE_OK) {
        problem = impl.Error();
        return false;
    }
    std::set<std::string> columns;
    bool keyIsPrimary = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::string name = ColumnText(st, 1);
        columns.insert(name);
        if (name == "key" && sqlite3_column_int(st, 5) == 1) keyIsPrimary = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        problem = impl.Error();
        return false;
    }
    if (columns.empty()) {
        if (sqlite3_prepare_v2(impl.db, "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr) != SQLITE_OK) {
            problem = impl.Error();
            return false;
        }
        const bool hasRows = sqlite3_step(st) == SQLITE_ROW;
        const int objects = hasRows ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        if (objects != 0) {
            problem = objects < 0 ? impl.Error() : "the database holds other tables but no preferences";
            return false;
        }
        needsTable = true;
        return true;
    }
    for (const char* c : {"key", "kind", "ivalue", "svalue"}) {
        if (!columns.count(c)) {
            problem = std::string("the preference table has no column ") + c;
            return false;
        }
    }
    if (!keyIsPrimary) {
        problem = "the preference table's key is not its primary key";
        return false;
    }
    return true;
}

// The index holds nothing the table does not: rebuilding it from the rows mends damage that
// stays within it. True when the database passes the check afterwards.
bool RepairIndex(StoreDb& impl) {
    if (!impl.Exec("REINDEX")) return false;
    std::string finding;
    return QuickCheck(impl, finding) == SQLITE_OK;
}

OpenResult OpenAt(const std::string& path, StoreDb& impl) {
    OpenResult r;
    impl.where = path;
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) {
        r.reason = path + " is not a regular file";
        return r;
    }
    if (existed && ::access(path.c_str(), R_OK) != 0) {
        r.reason = "no permission to read " + path;
        return r;
    }
    const bool writable = !existed || ::access(path.c_str(), W_OK) == 0;
    if (!writable) {
        r.reason = "no permission to write " + path;
        r.outcome = OpenOutcome::ReadOnly;
        return r;
    }
    // The file is made private before SQLite opens it, which would make it through the
    // umask; its log and shared-memory files take the database file's permissions.
    if (!existed) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) ::close(fd);
    }
    int rc = sqlite3_open_v2(path.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        r.reason = "cannot open " + path + ": " + impl.Error();
        impl.Close();
        // An existing regular file we may read and write that SQLite cannot open is not a
        // database of ours; a missing one that cannot be created is a problem of the place.
        r.outcome = existed ? OpenOutcome::Corrupt : OpenOutcome::Unusable;
        return r;
    }
    sqlite3_extended_result_codes(impl.db, 1);
    sqlite3_busy_timeout(impl.db, kBusyTimeoutMs);

    std::string finding;
    rc = QuickCheck(impl, finding);
    if (rc != SQLITE_OK && IsDamage(rc) && RepairIndex(impl)) {
        AppendLine(r.notes, "The preference file " + path + " had a damaged index (" + finding +
                                "); it was rebuilt from the stored values.");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        r.reason = IsDamage(rc) ? finding : "it cannot be written there (" + finding + ")";
        // Damage is moved aside; anything else (a full or read-only file system, a folder
        // where no log file can be made) leaves a file that may still be read.
        r.outcome = IsDamage(rc) ? OpenOutcome::Corrupt : existed ? OpenOutcome::ReadOnly : OpenOutcome::Unusable;
        impl.CloseUntouched();
        return r;
    }
    bool needsTable = false;
    std::string problem;
    if (!CheckSchema(impl, needsTable, problem)) {
        r.reason = problem;
        r.outcome = OpenOutcome::Corrupt;
        impl.CloseUntouched();
        return r;
    }
    if (sqlite3_db_readonly(impl.db, "main") == 1) {
        r.reason = path + " can only be read";
        r.outcome = OpenOutcome::ReadOnly;
        impl.CloseUntouched();
        return r;
    }
    // WAL with synchronous NORMAL: a commit is one append to the log without an fsync, and a
    // killed process loses nothing that was committed.
    if (!impl.Exec("PRAGMA journal_mode=WAL") || !impl.Exec("PRAGMA synchronous=NORMAL") ||
        (needsTable && !impl.Exec(kCreateTable)) || !impl.PrepareAll() || !impl.Load(r.notes)) {
        r.reason = "cannot set up " + path + ": " + impl.Error();
        const bool damaged = IsDamage(sqlite3_extended_errcode(impl.db));
        r.outcome = damaged ? OpenOutcome::Corrupt : existed ? OpenOutcome::ReadOnly : OpenOutcome::Unusable;
        impl.CloseUntouched();
        return r;
    }
    r.outcome = OpenOutcome::Ok;
    return r;
}

// Reads every row of the database at uri into cache without writing anything. Fails with the
// reason when the file cannot be read that way.
bool ReadRows(const std::string& uri, const std::string& where, StoreDb& into, std::string& notes, std::string& reason) {
    StoreDb db;
    db.where = where;
    if (sqlite3_open_v2(uri.c_str(), &db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        reason = db.Error();
        return false;
    }
    sqlite3_extended_result_codes(db.db, 1);
    sqlite3_busy_timeout(db.db, kBusyTimeoutMs);
    bool needsTable = false;
    if (!CheckSchema(db, needsTable, reason)) return false;
    if (!needsTable && !db.Load(notes)) {
        reason = db.Error();
        return false;
    }
    into.cache = std::move(db.cache);
    return true;
}

}  // namespace

std::string PreferenceStore::FileUri(const std::string& path) {
    std::string out = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// What a file that cannot be written holds. A read-only open works while SQLite may keep its
// shared-memory index beside the file; where it cannot (an immutable folder, a read-only
// medium with a log left by a crash) the database and its log are copied to a private
// temporary folder and read there, so the values in the log are not missed.
bool ReadSnapshot(const std::string& path, StoreDb& into, std::string& notes, std::string& reason) {
    // With no log or shared-memory file beside it (no writer has it open) the file alone
    // holds every value: read it as it is, so that looking makes no file beside it.
    if (struct stat side {}; ::stat((path + "-wal").c_str(), &side) != 0 && ::stat((path + "-shm").c_str(), &side) != 0)
        return ReadRows(PreferenceStore::FileUri(path) + "?immutable=1", path, into, notes, reason);
    if (ReadRows(PreferenceStore::FileUri(path), path, into, notes, reason)) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "stairhop-prefs-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) return false;
    const std::string copy = pattern + "/prefs.db";
    bool copied = fs::copy_file(path, copy, ec) && !ec;
    if (copied && PathExists(path + "-wal")) copied = fs::copy_file(path + "-wal", copy + "-wal", ec) && !ec;
    std::string copyReason;
    const bool read = copied && ReadRows(PreferenceStore::FileUri(copy), path, into, notes, copyReason);
    fs::remove_all(pattern, ec);
    if (read) return true;
    if (!copyReason.empty()) reason = copyReason;
    // Nowhere to copy to either (a full disk): with no log beside it the file alone holds
    // every value, and SQLite may read it without any file of its own.
    struct stat wal {};
    const bool noLog = ::stat((path + "-wal").c_str(), &wal) != 0 || wal.st_size == 0;
    return noLog && ReadRows(PreferenceStore::FileUri(path) + "?immutable=1", path, into, notes, reason);
}

// The writer lock of one profile, shared by every store of this process on that profile.
struct ProfileLock {
    int fd = -1;
    ~ProfileLock() {
        if (fd >= 0) ::close(fd);  // closing the last descriptor releases the flock
    }
};

std::mutex& LockRegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<ProfileLock>>& LockRegistry() {
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<ProfileLock>> r;
    return r;
}

std::string ThisProcess() {
    std::string name;
    std::ifstream comm("/proc/self/comm");
    std::getline(comm, name);
    return "process " + std::to_string(::getpid()) + (name.empty() ? "" : " (" + name + ")");
}

// The writer lock of the profile at path, or null with *why naming the process holding it
// (or why no lock could be made).
std::shared_ptr<ProfileLock> TakeWriterLock(const std::string& path, std::string& why) {
    const std::string lockPath = path + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = "the lock file " + lockPath + " cannot be made (" + std::strerror(errno) + ")";
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = "the lock file " + lockPath + " cannot be read (" + std::strerror(errno) + ")";
        ::close(fd);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(LockRegistryMutex());
    auto& slot = LockRegistry()[{st.st_dev, st.st_ino}];
    if (auto held = slot.lock()) {
        ::close(fd);
        return held;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        char buf[256] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        std::string holder = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        if (error != EWOULDBLOCK) {
            why = "the lock file " + lockPath + " cannot be locked (" + std::strerror(error) + ")";
        } else {
            why = (holder.empty() ? std::string("another process") : holder) + " has this profile open for writing";
        }
        return nullptr;
    }
    auto lock = std::make_shared<ProfileLock>();
    lock->fd = fd;
    const std::string me = ThisProcess() + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, me.data(), me.size(), 0);
    }
    slot = lock;
    return lock;
}

// Renames the file and its WAL and shared-memory siblings to <path>.corrupt-<N>[-wal|-shm],
// with N the first number none of the three names is taken for; the moved database can
// then still be opened together with its log. Returns the new name, or empty on failure.
std::string MoveAside(const std::string& path, std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        const std::string target = path + ".corrupt-" + std::to_string(n);
        if (PathExists(target) || PathExists(target + "-wal") || PathExists(target + "-shm")) continue;
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            error = std::strerror(errno);
            return "";
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string sibling = path + suffix;
            if (PathExists(sibling) && std::rename(sibling.c_str(), (target + suffix).c_str()) != 0) {
                error = "moved the database but not " + sibling + ": " + std::strerror(errno);
            }
        }
        return target;
    }
    error = "no free name";
    return "";
}

}  // namespace

struct PreferenceStore::Impl : StoreDb {
    std::shared_ptr<ProfileLock> lock;
};

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->impl_ = std::make_unique<Impl>();
    // The cache alone holds a store that is never saved: a database in memory beside it
    // would be written on every change and read by nothing, and opening one costs a good
    // part of setting up a headless stage.
    store->impl_->where = "the in-memory preference store";
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& path, std::string* message,
                                                           Access access) {
    std::string text;
    auto finish = [&](std::unique_ptr<PreferenceStore> store) {
        if (message) {
            *message = text;
        } else if (!text.empty()) {
            Log::WriteStderr("PreferenceStore: " + text);
        }
        return store;
    };
    auto notSaved = [&](const std::string& why) {
        auto store = OpenInMemory();
        store->impl_->view = true;
        store->impl_->notSaved = why;
        return store;
    };
    auto inMemory = [&](const std::string& why) {
        AppendLine(text, why + "; preferences are kept in memory and will not be saved.");
        return finish(notSaved(why));
    };
    // The values a file holds, shown in a store that does not save: the player sees their
    // progress and is told plainly that this session's changes are lost.
    auto view = [&](const std::string& why, bool tell) {
        auto store = notSaved(why);
        std::string notes, reason;
        if (struct stat st {}; ::lstat(path.c_str(), &st) != 0) {
            // Only a file that is not there is an empty profile; a folder this user may not
            // enter hides one.
            if (const int error = errno; error != ENOENT) {
                store->impl_->readError = "cannot look for " + path + ": " + std::strerror(error);
                AppendLine(text, "Cannot read the preference file " + path + " (" + std::strerror(error) + ")" +
                                     (tell ? " and " + why + "; preferences are kept in memory and will not be saved." : "."));
                return finish(std::move(store));
            }
            if (tell) AppendLine(text, "No preferences are stored at " + path + " yet, and changes are kept in memory and will not be saved: " + why + ".");
            return finish(std::move(store));
        }
        if (!ReadSnapshot(path, *store->impl_, notes, reason)) {
            auto unread = inMemory("Cannot read the preference file " + path + " (" + reason + ") and " + why);
            unread->impl_->readError = "cannot read " + path + ": " + reason;
            return unread;
        }
        AppendLine(text, notes);
        store->impl_->where = "a read-only view of " + path;
        if (tell) {
            AppendLine(text, "The preference file " + path + " was read (" + std::to_string(store->impl_->cache.size()) +
                                 " values) but changes will not be saved: " + why + ".");
        }
        return finish(std::move(store));
    };

    if (access == Access::Read) return view(path + " was opened for reading only", false);
    if (std::string err = MakeDirs(ParentDir(path)); !err.empty()) {
        return inMemory("Cannot store preferences at " + path + ": " + err);
    }
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return inMemory("Cannot use the preference file " + path + ": it is not a regular file");
    }
    std::string lockProblem;
    std::shared_ptr<ProfileLock> lock = TakeWriterLock(path, lockProblem);
    if (!lock) return view(lockProblem, true);

    auto impl = std::make_unique<Impl>();
    impl->lock = lock;
    OpenResult r = OpenAt(path, *impl);
    if (r.outcome == OpenOutcome::Corrupt) {
        std::string moveError;
        const std::string movedTo = MoveAside(path, moveError);
        if (movedTo.empty()) {
            return inMemory("The preference file " + path + " is damaged (" + r.reason +
                            ") and could not be moved aside (" + moveError + ")");
        }
        std::string moved =
            "The preference file " + path + " was damaged (" + r.reason + "); it was moved to " + movedTo;
        if (!moveError.empty()) moved += " (" + moveError + ")";
        impl = std::make_unique<Impl>();
        impl->lock = lock;
        r = OpenAt(path, *impl);
        if (r.outcome != OpenOutcome::Ok) return inMemory(moved + ", but no fresh store could be made: " + r.reason);
        AppendLine(text, moved + " and a fresh store was started.");
    }
    if (r.outcome == OpenOutcome::ReadOnly) return view(r.reason, true);
    if (r.outcome != OpenOutcome::Ok) {
        return inMemory("Cannot use the preference file " + path + ": " + r.reason);
    }
    AppendLine(text, r.notes);
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->impl_ = std::move(impl);
    store->path_ = path;
    return finish(std::move(store));
}

std::string PreferenceStore::PathInProfileDir(const std::string& dir) {
    if (dir.empty()) return "prefs.db";
    return dir.back() == '/' ? dir + "prefs.db" : dir + "/prefs.db";
}

std::string PreferenceStore::DefaultPath() {
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    if (const std::string profile = env("STAIRHOP_PROFILE"); !profile.empty()) return PathInProfileDir(profile);
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (const std::string data = env("XDG_DATA_HOME"); !data.empty() && data.front() == '/') {
        return data + "/stairhop/prefs.db";
    }
    std::string home = env("HOME");
    if (home.empty()) {
        // Services and some launchers start programs without HOME; the account still has one.
        passwd entry {};
        passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
            home = found->pw_dir;
        }
    }
    // With no home at all the file goes below the working directory rather than below "/".
    return (home.empty() ? std::string(".") : home) + "/.local/share/stairhop/prefs.db";
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->cache.count(key) != 0; }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = impl_->cache.find(key);
    return it != impl_->cache.end() && it->second.isInt ? it->second.intValue : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = impl_->cache.find(key);
    return it != impl_->cache.end() && !it->second.isInt ? it->second.textValue : defaultValue;
}

namespace {
// A change that went to the cache of a view that does not save.
bool KeptInMemoryOnly(StoreDb& m) {
    if (!m.view) return true;
    ++m.unsaved;
    m.lastError = "not saved: " + m.notSaved;
    return false;
}
}  // namespace

bool PreferenceStore::SetInt(const std::string& key, int value) {
    Impl& m = *impl_;
    if (m.db) {
        StoreDb::BindKey(m.setInt, key);
        sqlite3_bind_int(m.setInt, 2, value);
        if (!m.Run(m.setInt, key)) {
            m.RefreshKey(key);
            return false;
        }
    }
    m.cache[key] = Value{true, value, {}};
    return KeptInMemoryOnly(m);
}

bool PreferenceStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
    Impl& m = *impl_;
    if (m.db) {
        bool ok = m.Exec("BEGIN IMMEDIATE");
        std::string failedKey = values.empty() ? std::string() : values.front().first;
        std::string error = ok ? std::string() : m.Error();
        for (size_t i = 0; ok && i < values.size(); ++i) {
            StoreDb::BindKey(m.setInt, values[i].first);
            sqlite3_bind_int(m.setInt, 2, values[i].second);
            ok = sqlite3_step(m.setInt) == SQLITE_DONE;
            if (!ok) failedKey = values[i].first, error = m.Error();
            sqlite3_reset(m.setInt);
            sqlite3_clear_bindings(m.setInt);
        }
        if (ok && !m.Exec("COMMIT")) ok = false, error = m.Error();
        if (!ok) {
            // A failed COMMIT may leave the transaction open; the rollback ends it either way.
            m.Exec("ROLLBACK");
            m.NoteFailure(failedKey, error);
            for (const auto& [key, value] : values) m.RefreshKey(key);
            return false;
        }
        m.NoteSuccess();
    }
    for (const auto& [key, value] : values) m.cache[key] = Value{true, value, {}};
    return KeptInMemoryOnly(m);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Impl& m = *impl_;
    if (m.db) {
        StoreDb::BindKey(m.setText, key);
        sqlite3_bind_text64(m.setText, 2, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (!m.Run(m.setText, key)) {
            m.RefreshKey(key);
            return false;
        }
    }
    m.cache[key] = Value{false, 0, value};
    return KeptInMemoryOnly(m);
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    Impl& m = *impl_;
    if (m.db) {
        StoreDb::BindKey(m.deleteOne, key);
        if (!m.Run(m.deleteOne, key)) {
            m.RefreshKey(key);
            return false;
        }
    }
    m.cache.erase(key);
    return KeptInMemoryOnly(m);
}

bool PreferenceStore::DeleteAll() {
    Impl& m = *impl_;
    if (m.db && !m.Run(m.deleteAll, "")) {
        m.ReloadAll();
        return false;
    }
    m.cache.clear();
    return KeptInMemoryOnly(m);
}

bool PreferenceStore::IsPersistent() const { return !impl_->view; }
const std::string& PreferenceStore::NotSavedReason() const { return impl_->notSaved; }
long PreferenceStore::UnsavedChanges() const { return impl_->unsaved; }
const std::string& PreferenceStore::LastWriteError() const { return impl_->lastError; }
const std::string& PreferenceStore::ReadError() const { return impl_->readError; }

std::vector<PreferenceStore::Entry> PreferenceStore::All() const {
    std::vector<Entry> out;
    out.reserve(impl_->cache.size());
    for (const auto& [key, v] : impl_->cache) out.push_back(Entry{key, v.isInt, v.intValue, v.textValue});
    return out;
}

}  // namespace eng
