#pragma once
// The key-value preference store: integers and texts by key, kept in one SQLite database.
// Every set is committed at once (WAL journal, synchronous NORMAL), so a crash at any
// instant loses at most the write in flight and never corrupts the store. Keys and values
// are always bound as SQL parameters.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    // Opens (creating when absent) the database at path. A file that cannot be opened or is
    // corrupt is moved aside (renamed, never deleted), *message explains what happened, and
    // a fresh store is started in its place; only if even that fails is an in-memory store
    // returned (with *message saying so).
    static std::unique_ptr<PreferenceStore> OpenFile(const std::string& path, std::string* message = nullptr);
    static std::unique_ptr<PreferenceStore> OpenInMemory();
    // $STAIRHOP_PROFILE/prefs.db when set, else $XDG_DATA_HOME/stairhop/prefs.db, else
    // ~/.local/share/stairhop/prefs.db.
    static std::string DefaultPath();
    // The file a profile directory keeps its preferences in.
    static std::string PathInProfileDir(const std::string& dir);

    ~PreferenceStore();

    bool HasKey(std::string_view key) const;
    // The stored integer, or defaultValue when the key is absent or holds text.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // The stored text, or defaultValue when the key is absent or holds an integer.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::vector<Entry> All() const;  // by key
    const std::string& path() const { return path_; }

private:
    PreferenceStore() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace eng
