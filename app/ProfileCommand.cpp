#include "app/ProfileCommand.h"

#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/PreferenceStore.h"

namespace cli {

namespace {
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

int RunProfile(const ProfileOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string path =
        o.profileDir.empty() ? eng::PreferenceStore::DefaultPath() : eng::PreferenceStore::PathInProfileDir(o.profileDir);
    std::string message;
    auto store = eng::PreferenceStore::OpenFile(path, &message);
    if (!message.empty()) err << "stairhop: " << message << "\n";

    if (o.action == "show") {
        const auto entries = store->All();
        if (o.json) {
            nlohmann::ordered_json j = nlohmann::ordered_json::object();
            for (const auto& e : entries) {
                if (e.isInt) {
                    j[e.key] = e.intValue;
                } else {
                    j[e.key] = e.textValue;
                }
            }
            out << j.dump() << "\n";
        } else {
            if (entries.empty()) out << "(no stored preferences in " << path << ")\n";
            for (const auto& e : entries)
                out << e.key << " = " << (e.isInt ? std::to_string(e.intValue) : "\"" + e.textValue + "\"") << "\n";
        }
        return 0;
    }
    if (o.action == "set") {
        int number = 0;
        if (ParseInt(o.value, number)) {
            store->SetInt(o.key, number);
        } else {
            store->SetString(o.key, o.value);
        }
        return 0;
    }
    if (o.action == "reset") {
        if (!o.yes) {
            out << "Clear every stored preference in " << path << "? [y/N] " << std::flush;
            std::string answer;
            std::getline(in, answer);
            if (answer != "y" && answer != "Y" && answer != "yes") {
                out << "Nothing changed.\n";
                return 1;
            }
        }
        store->DeleteAll();
        out << "Profile cleared.\n";
        return 0;
    }
    err << "stairhop profile: unknown action '" << o.action << "'\n";
    return 2;
}

}  // namespace cli
