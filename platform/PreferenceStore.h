#pragma once
// The key-value preference store: integers and texts by key, kept in one SQLite database.
// Every set is committed at once (WAL journal, synchronous NORMAL), so a crash at any
// instant loses at most the write in flight and never corrupts the store. Keys and values
// are always bound as SQL parameters.
//
// One writer per profile. Each value is written as an absolute number from the writer's own
// copy, so two processes writing one profile would undo each other's gold. A writing open
// therefore takes an exclusive OS lock (flock) on "<path>.lock" and holds it for the life of
// the store; the lock file names the holder (process id and program). A second process that
// asks to write while the lock is held gets a read-only view: the stored values are loaded,
// its changes stay in memory, and it is told which process holds the profile. The lock is
// per process, not per connection: further stores opened on the same path inside the same
// process share it, and any other SQLite connection to the same database file (an event log
// kept beside the preferences, say) is not affected by it at all.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace eng {

class PreferenceStore {
public:
    struct Entry {
        std::string key;
        bool isInt = false;
        long long intValue = 0;
        std::string textValue;
    };

    enum class Access {
        Write,  // takes the profile's writer lock
        Read,   // never writes, locks or moves anything; for tools that only show a profile
    };

    // Opens (creating when absent) the database at path. A file whose only damage is in its
    // index is repaired in place. A file that cannot be opened or is otherwise corrupt is
    // moved aside (renamed, never deleted), *message explains what happened, and a fresh
    // store is started in its place. A sound file that cannot be written (read-only or full
    // file system, immutable folder, another process holding the profile) is read into a
    // view that is not persistent, so existing progress shows and the reason is given; only
    // when nothing can be read is an empty in-memory store returned (with *message saying so).
    static std::unique_ptr<PreferenceStore> OpenFile(const std::string& path, std::string* message = nullptr,
                                                     Access access = Access::Write);
    // A store that is never saved (tests, bots, tools): its values live in memory only, with
    // no database behind them.
    static std::unique_ptr<PreferenceStore> OpenInMemory();
    // $STAIRHOP_PROFILE/prefs.db when set, else $XDG_DATA_HOME/stairhop/prefs.db, else
    // ~/.local/share/stairhop/prefs.db.
    static std::string DefaultPath();
    // A path as an SQLite file URI (its '%', '?' and '#' escaped), for opens with URI options.
    static std::string FileUri(const std::string& path);
    // The file a profile directory keeps its preferences in.
    static std::string PathInProfileDir(const std::string& dir);

    ~PreferenceStore();

    bool HasKey(std::string_view key) const;
    // The stored integer, or defaultValue when the key is absent or holds text.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // The stored text, or defaultValue when the key is absent or holds an integer.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // Each change returns true once it is on disk (or, for a store made by OpenInMemory, in
    // memory as asked). A false return leaves the value as the disk holds it, or, in a view
    // that is not persistent, changed in memory only.
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);
    // Sets several integers in one commit: after a crash at any instant the disk holds all of
    // them or none (a balance and what is still owed to it never disagree). A false return
    // leaves every key as the disk holds it, as a single failed set does.
    bool SetInts(const std::vector<std::pair<std::string, int>>& values);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    std::vector<Entry> All() const;  // by key
    // The database file changes are saved to; empty when they are not saved.
    const std::string& path() const { return path_; }

    // False for a store opened from a file whose changes cannot be saved (see OpenFile);
    // true for a writable file and for a store made by OpenInMemory on purpose.
    bool IsPersistent() const;
    // Why changes are not saved, one sentence; empty while they are.
    const std::string& NotSavedReason() const;
    // Changes asked for since opening that did not reach the disk: writes refused by a full
    // disk, and every change to a store that is not persistent. A screen that wants to tell
    // the player once can compare this with the count it last showed.
    long UnsavedChanges() const;
    // The reason of the latest change that did not reach the disk; empty when there was none.
    const std::string& LastWriteError() const;
    // Why a file opened for reading only (Access::Read) could not be read: damaged, not a
    // store, or out of reach (a folder this user may not enter). Empty when it was read or
    // there is simply no file yet; a listing tool says this and fails rather than show an
    // empty profile.
    const std::string& ReadError() const;

private:
    PreferenceStore() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace eng
