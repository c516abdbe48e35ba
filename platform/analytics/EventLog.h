#pragma once
// The analytics event log: one table beside the preferences in the progress store's SQLite
// file, reached through a connection of its own so the store keeps sole charge of its
// table. Each row is one event an SDK sent (which SDK, the event name, its key-value pairs
// in order, the time in milliseconds since the epoch). The log keeps at most `cap` rows;
// appending past the cap drops the oldest.
//
// The log never moves, renames or deletes the file, and never touches the preference
// table: a log it cannot use (a damaged table, a read-only or full disk) stops recording
// with one clear message and leaves everything else as it was.
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

using EventValues = std::vector<std::pair<std::string, std::string>>;

struct RecordedEvent {
    long long id = 0;
    std::string sdk;
    std::string name;
    EventValues values;
    long long timeMs = 0;
};

class EventLog {
public:
    static constexpr int kDefaultCap = 5000;
    static constexpr const char* kTable = "analytics_events";

    // Opens the log in an existing database file (the progress store creates the file; a
    // missing one is not created here). Problems are explained in *message; the result is
    // then a log that is not usable() and records nothing.
    // readOnly opens it for All() alone: nothing is made or written, not even the table.
    static std::unique_ptr<EventLog> OpenFile(const std::string& path, int cap, std::string* message,
                                              bool readOnly = false);
    static std::unique_ptr<EventLog> OpenInMemory(int cap = kDefaultCap);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    bool usable() const { return append_ != nullptr; }
    const std::string& path() const { return path_; }
    int cap() const { return cap_; }

    // False when the event could not be stored; the first failure of a series is logged,
    // later ones are only counted until a write goes through again.
    bool Append(const std::string& sdk, const std::string& name, const EventValues& values, long long timeMs);
    // Oldest first. Rows this log could not have written are skipped and counted.
    std::vector<RecordedEvent> All(int* unreadable = nullptr) const;
    // Empties the log; a damaged event table is replaced by a fresh one. The preferences
    // stay as they are.
    bool Clear(std::string* message = nullptr);
    long long failedWrites() const { return failedWrites_; }

private:
    EventLog() = default;
    bool Setup(std::string& problem, bool readOnly = false);
    void Close();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* append_ = nullptr;
    sqlite3_stmt* trim_ = nullptr;
    std::string path_;
    int cap_ = kDefaultCap;
    bool failing_ = false;
    long long failedWrites_ = 0;
};

}  // namespace eng
