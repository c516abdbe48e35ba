// Interim in-memory store; the SQLite-backed store replaces this file.
#include "platform/PreferenceStore.h"

#include <map>

namespace eng {

struct PreferenceStore::Impl {
    std::map<std::string, Entry> values;
};

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& path, std::string* message) {
    if (message) *message = "file stores are not available yet: " + path;
    return OpenInMemory();
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    std::unique_ptr<PreferenceStore> s(new PreferenceStore());
    s->impl_ = std::make_unique<Impl>();
    return s;
}

std::string PreferenceStore::DefaultPath() { return "prefs.db"; }
std::string PreferenceStore::PathInProfileDir(const std::string& dir) { return dir + "/prefs.db"; }
PreferenceStore::~PreferenceStore() = default;
bool PreferenceStore::HasKey(const std::string& key) const { return impl_->values.count(key) > 0; }
int PreferenceStore::GetInt(const std::string& key, int d) const {
    auto it = impl_->values.find(key);
    return it != impl_->values.end() && it->second.isInt ? static_cast<int>(it->second.intValue) : d;
}
std::string PreferenceStore::GetString(const std::string& key, const std::string& d) const {
    auto it = impl_->values.find(key);
    return it != impl_->values.end() && !it->second.isInt ? it->second.textValue : d;
}
void PreferenceStore::SetInt(const std::string& key, int v) { impl_->values[key] = Entry{key, true, v, {}}; }
void PreferenceStore::SetString(const std::string& key, const std::string& v) {
    impl_->values[key] = Entry{key, false, 0, v};
}
void PreferenceStore::DeleteKey(const std::string& key) { impl_->values.erase(key); }
void PreferenceStore::DeleteAll() { impl_->values.clear(); }
std::vector<PreferenceStore::Entry> PreferenceStore::All() const {
    std::vector<Entry> out;
    for (auto& [k, v] : impl_->values) out.push_back(v);
    return out;
}

}  // namespace eng
