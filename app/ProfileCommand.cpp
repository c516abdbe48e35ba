/*
 * Runs one profile action on a preference store: showing its entries, setting one of them or
 * clearing them all. RunProfile picks the file path, opens it with the access the action needs,
 * reports whatever the opening had to say, then branches on the action name. Listings go to the
 * output stream and complaints to the error stream, so a caller can pipe one without the other.
 * Stored or typed text passes through the terminal escaping before it is printed, except in the
 * JSON listing, where the serializer does the escaping.
 */
#include "app/ProfileCommand.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "app/TerminalText.h"
#include "data/ProfileRules.h"
#include "platform/PreferenceStore.h"

namespace cli {

namespace {

// Quotes mark text values, so the integer 5 prints as 5 and the text "5" prints with its quotes;
// otherwise the two would look the same.
std::string Shown(const eng::PreferenceStore::Entry& e) {
    return e.isInt ? std::to_string(e.intValue) : "\"" + ForTerminal(e.textValue) + "\"";
}

// Non-zero with the reason when a change the user asked for did not reach the disk.
int Saved(bool stored, const eng::PreferenceStore& store, const std::string& what, std::ostream& err) {
    if (stored) return 0;
    // A concrete write error wins. When none was recorded, the store's own reason for not saving
    // is printed, so the line never ends without a cause.
    err << "stairhop profile: " << ForTerminal(what) << " was not saved: "
        << ForTerminal(store.LastWriteError().empty() ? store.NotSavedReason() : store.LastWriteError()) << "\n";
    return 1;
}

}  // namespace

// Returns 0 on success, 1 when something failed or the user declined a reset, and 2 for an action
// it does not know.
int RunProfile(const ProfileOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string path =
        o.profileDir.empty() ? eng::PreferenceStore::DefaultPath() : eng::PreferenceStore::PathInProfileDir(o.profileDir);
    // Showing never needs the writer lock, so it works beside a running game.
    const auto access = o.action == "show" ? eng::PreferenceStore::Access::Read : eng::PreferenceStore::Access::Write;
    std::string message;
    auto store = eng::PreferenceStore::OpenFile(path, &message, access);
    if (!message.empty()) err << "stairhop: " << ForTerminalLines(message) << "\n";
    const ProfileRules::Tables tables = ProfileRules::ShippedTables();

    if (o.action == "show") {
        // The message above said why; an empty listing would pass for an empty profile.
        if (!store->ReadError().empty()) return 1;
        const auto entries = store->All();
        if (o.json) {
            // The ordered variant keeps the keys in the order the store lists them; the plain json
            // type would sort them.
            nlohmann::ordered_json j = nlohmann::ordered_json::object();
            for (const auto& e : entries) {
                if (e.isInt) {
                    j[e.key] = e.intValue;
                } else {
                    j[e.key] = e.textValue;
                }
            }
            // Stored text need not be UTF-8; such bytes become U+FFFD so the output stays JSON.
            out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        } else {
            if (entries.empty()) out << "(no stored preferences in " << ForTerminal(path) << ")\n";
            for (const auto& e : entries) out << ForTerminal(e.key) << " = " << Shown(e) << "\n";
            if (!entries.empty()) {
                out << "\n";
                for (const std::string& line : ProfileRules::Summary(*store, tables)) out << line << "\n";
            }
        }
        // Problems in the stored values are warnings here: they go to the error stream and the
        // exit code stays 0, so JSON on the output stream is not disturbed.
        for (const std::string& p : ProfileRules::Problems(*store, tables))
            err << "stairhop profile: " << ForTerminal(path) << ": " << ForTerminal(p) << "\n";
        return 0;
    }
    if (o.action == "set") {
        // Resolve decides the final key, type and value, so the code below uses the fields of the
        // change and not the raw arguments.
        const ProfileRules::Change change = ProfileRules::Resolve(o.key, o.value, *store, tables);
        if (!change.error.empty()) {
            err << "stairhop profile set: " << ForTerminal(change.error) << "\n";
            return 1;
        }
        if (!change.note.empty()) err << "stairhop profile set: " << ForTerminal(change.key) << ": " << ForTerminal(change.note) << "\n";
        const bool stored = change.isInt ? store->SetInt(change.key, change.intValue)
                                         : store->SetString(change.key, change.textValue);
        return Saved(stored, *store, change.key, err);
    }
    if (o.action == "reset") {
        if (!o.yes) {
            out << "Clear every stored preference in " << ForTerminal(path) << "? [y/N] " << std::flush;
            std::string answer;
            // At end of input the answer stays empty, which counts as a refusal, so a script
            // without --yes cannot clear a profile by accident.
            std::getline(in, answer);
            if (answer != "y" && answer != "Y" && answer != "yes") {
                out << "Nothing changed.\n";
                return 1;
            }
        }
        if (const int rc = Saved(store->DeleteAll(), *store, "the reset", err); rc != 0) return rc;
        out << "Profile cleared.\n";
        return 0;
    }
    err << "stairhop profile: unknown action '" << ForTerminal(o.action) << "'\n";
    return 2;
}

}  // namespace cli
