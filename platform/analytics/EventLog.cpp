#include "platform/analytics/EventLog.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <set>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"

namespace eng {

namespace {

// Waiting long on a lock held by another process (a profile tool) would only pile events up
// behind it, so a busy file loses the event instead.
constexpr int kBusyTimeoutMs = 50;

// As an INTEGER PRIMARY KEY, id is filled in by SQLite with one more than the largest id in the
// table, which gives the order of arrival that trimming and reading rely on.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS analytics_events(id INTEGER PRIMARY KEY, sdk TEXT NOT NULL, "
    "name TEXT NOT NULL, vals TEXT NOT NULL, time INTEGER NOT NULL)";
const char* const kAppend = "INSERT INTO analytics_events(sdk, name, vals, time) VALUES(?1, ?2, ?3, ?4)";
// Trims by id rather than by counting rows. With a cap of 3 and a largest id of 10, ids up to 7 go
// and 8, 9 and 10 stay. Gaps in the ids would leave fewer rows than the cap, not more.
const char* const kTrim = "DELETE FROM analytics_events WHERE id <= (SELECT max(id) FROM analytics_events) - ?1";
const char* const kSelect = "SELECT id, sdk, name, vals, time FROM analytics_events ORDER BY id";

std::string Text(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    // The byte count keeps text with embedded zero bytes whole; a NULL column becomes an empty
    // string.
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

void Bind(sqlite3_stmt* st, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, which Append needs because the encoded
    // values are a temporary that is gone before the step.
    sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string EncodeValues(const EventValues& values) {
    // An array of pairs, not an object, keeps the order of the values and repeated keys: a=1 and
    // a=2 become [["a","1"],["a","2"]].
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [key, value] : values) pairs.push_back({key, value});
    // Invalid UTF-8 is replaced in the output; the default handler would throw and lose the event.
    return pairs.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Accepts just the shape EncodeValues writes. On false, values may already hold the pairs read
// before the bad one, so the caller must discard them.
bool DecodeValues(const std::string& text, EventValues& values) {
    const nlohmann::json pairs = nlohmann::json::parse(text, nullptr, false);
    if (!pairs.is_array()) return false;
    for (const auto& pair : pairs) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return false;
        values.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return true;
}

// A database with neither a write-ahead log nor a shared-memory file beside it: everything
// is in the file itself.
bool ReadsWithoutSharedMemory(const std::string& path) {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) != 0 && ::stat((path + "-shm").c_str(), &st) != 0;
}

}  // namespace

std::unique_ptr<EventLog> EventLog::OpenInMemory(int cap) {
    std::unique_ptr<EventLog> log(new EventLog());
    // A cap of zero or less means the default, as in OpenFile.
    log->cap_ = cap > 0 ? cap : kDefaultCap;
    std::string problem;
    if (sqlite3_open_v2(":memory:", &log->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !log->Setup(problem)) {
        Log::Warning("analytics: no in-memory event log: " + problem);
        log->Close();
    }
    return log;
}

std::unique_ptr<EventLog> EventLog::OpenFile(const std::string& path, int cap, std::string* message, bool readOnly) {
    std::unique_ptr<EventLog> log(new EventLog());
    log->cap_ = cap > 0 ? cap : kDefaultCap;
    log->path_ = path;
    auto fail = [&](const std::string& why) {
        if (message) *message = "analytics events are not recorded: " + why;
        log->Close();
        return std::move(log);
    };
    if (path.empty()) return fail("the progress store is not kept in a file");
    // Without SQLITE_OPEN_CREATE: the file belongs to the progress store, which makes it.
    // Reading a WAL database makes its shared-memory file beside it, which a full disk or a
    // folder this user may not write refuses; with no log or shared memory beside it (no
    // writer has it open) the file alone holds every event and is read as it is.
    const bool asItIs = readOnly && ReadsWithoutSharedMemory(path);
    const std::string name = readOnly ? PreferenceStore::FileUri(path) + (asItIs ? "?immutable=1" : "") : path;
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(name.c_str(), &log->db_, flags, nullptr) != SQLITE_OK)
        return fail("cannot open " + path + ": " + (log->db_ ? sqlite3_errmsg(log->db_) : "out of memory"));
    sqlite3_extended_result_codes(log->db_, 1);
    sqlite3_busy_timeout(log->db_, kBusyTimeoutMs);
    // As the progress store does: a commit is an append to the WAL without waiting on the
    // disk, and a crash loses at most the last events.
    if (!readOnly) sqlite3_exec(log->db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    std::string problem;
    log->Setup(problem, readOnly);
    if (!problem.empty()) {
        // The connection stays open, so that Clear() can replace the damaged table.
        const bool damagedTable = problem.rfind("the event table", 0) == 0;
        if (message)
            *message = "analytics events are not recorded: " + problem + " in " + path +
                       (damagedTable ? " (stairhop events --clear starts a fresh log)" : "");
    }
    return log;
}

EventLog::~EventLog() { Close(); }

void EventLog::Close() {
    // Statements are finalized before their connection is closed. SQLite ignores null here, and
    // the pointers are reset, so the destructor may run after an earlier Close.
    sqlite3_finalize(append_);
    sqlite3_finalize(trim_);
    append_ = trim_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Accepts the table as this log makes it, or makes it when absent; a table of that name with
// other columns is left alone and reported.
bool EventLog::Setup(std::string& problem, bool readOnly) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(analytics_events)", -1, &st, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    std::set<std::string> columns;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) columns.insert(Text(st, 1));
    sqlite3_finalize(st);
    // Without this check a read cut short by an error could pass for a missing or incomplete
    // table.
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    if (!columns.empty()) {
        // Only missing columns are refused; extra ones pass this check.
        for (const char* c : {"id", "sdk", "name", "vals", "time"}) {
            if (!columns.count(c)) {
                problem = std::string("the event table has no column ") + c;
                return false;
            }
        }
    }
    // A reader needs no statements, and leaving append_ null keeps Append off. A missing table is
    // accepted too; All then finds nothing to read.
    if (readOnly) return true;
    if (columns.empty() && (sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK)) {
        problem = std::string("cannot make the event table: ") + sqlite3_errmsg(db_);
        return false;
    }
    if (sqlite3_prepare_v3(db_, kAppend, -1, SQLITE_PREPARE_PERSISTENT, &append_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kTrim, -1, SQLITE_PREPARE_PERSISTENT, &trim_, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        // The insert may have been prepared before the trim failed. Append tests only append_, so
        // it must be set only when both statements are ready.
        sqlite3_finalize(append_);
        append_ = nullptr;
        return false;
    }
    return true;
}

bool EventLog::Append(const std::string& sdk, const std::string& name, const EventValues& values, long long timeMs) {
    if (!append_) return false;
    Bind(append_, 1, sdk);
    Bind(append_, 2, name);
    Bind(append_, 3, EncodeValues(values));
    sqlite3_bind_int64(append_, 4, timeMs);
    int rc = sqlite3_step(append_);
    // The statement must be reset before it can be bound again for the next event; clearing the
    // bindings also releases the copied texts.
    sqlite3_reset(append_);
    sqlite3_clear_bindings(append_);
    if (rc == SQLITE_DONE) {
        sqlite3_bind_int64(trim_, 1, cap_);
        rc = sqlite3_step(trim_);
        sqlite3_reset(trim_);
    }
    if (rc != SQLITE_DONE) {
        ++failedWrites_;
        // Only the first failure in a row is logged, so a file that stays locked does not flood
        // the log.
        if (!failing_)
            Log::Warning("analytics: could not record the event " + sdk + "/" + name + " in " +
                         (path_.empty() ? std::string("memory") : path_) + ": " + sqlite3_errmsg(db_) +
                         " (further failures are counted, not logged)");
        failing_ = true;
        return false;
    }
    if (failing_) Log::Info("analytics: recording works again after " + std::to_string(failedWrites_) + " lost events");
    failing_ = false;
    return true;
}

std::vector<RecordedEvent> EventLog::All(int* unreadable) const {
    std::vector<RecordedEvent> out;
    int bad = 0;
    sqlite3_stmt* st = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, kSelect, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            RecordedEvent e;
            e.id = sqlite3_column_int64(st, 0);
            e.sdk = Text(st, 1);
            e.name = Text(st, 2);
            e.timeMs = sqlite3_column_int64(st, 4);
            if (sqlite3_column_type(st, 1) != SQLITE_TEXT || sqlite3_column_type(st, 2) != SQLITE_TEXT ||
                sqlite3_column_type(st, 4) != SQLITE_INTEGER || !DecodeValues(Text(st, 3), e.values)) {
                // A row that cannot be read is counted and passed over, so it does not hide the
                // events after it.
                ++bad;
                continue;
            }
            out.push_back(std::move(e));
        }
    }
    // When the log is closed or the query cannot be prepared, st is still null, which SQLite
    // accepts here, and the result is empty with an unreadable count of zero.
    sqlite3_finalize(st);
    if (unreadable) *unreadable = bad;
    return out;
}

bool EventLog::Clear(std::string* message) {
    if (!db_) {
        if (message) *message = "no event log is open";
        return false;
    }
    // The prepared statements refer to the table about to be dropped, so they are released first
    // and Setup prepares new ones.
    sqlite3_finalize(append_);
    sqlite3_finalize(trim_);
    append_ = trim_ = nullptr;
    std::string problem;
    // Dropping the table instead of deleting its rows also gets rid of one with the wrong columns,
    // which Setup would refuse again.
    if (sqlite3_exec(db_, "DROP TABLE IF EXISTS analytics_events", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (message) *message = std::string("cannot empty the event log: ") + sqlite3_errmsg(db_);
        return false;
    }
    if (!Setup(problem)) {
        if (message) *message = problem;
        return false;
    }
    failing_ = false;
    failedWrites_ = 0;
    return true;
}

}  // namespace eng
