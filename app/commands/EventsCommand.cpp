/*
 * Shows or empties the analytics event log of one profile. RunEvents first checks that the profile
 * file exists, then opens the log and either clears it or reads the events and prints them as
 * lines or as one JSON array. The exit code is 1 when the log cannot be read or cleared and 0
 * otherwise, including when there is no profile or no event.
 */
#include "app/commands/EventsCommand.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/TerminalText.h"
#include "platform/PreferenceStore.h"
#include "platform/analytics/EventLog.h"
#include "platform/gameservices/GameServicesStore.h"

namespace {
std::string ProfilePath(const std::string& dir) {
    return dir.empty() ? eng::PreferenceStore::DefaultPath() : eng::PreferenceStore::PathInProfileDir(dir);
}
}  // namespace

int RunEvents(const EventsOptions& o, std::ostream& out, std::ostream& err) {
    const std::string path = ProfilePath(o.profileDir);
    if (struct stat st {}; ::stat(path.c_str(), &st) != 0) {
        // A folder this user may not enter hides a profile rather than lacking one.
        if (const int error = errno; error != ENOENT) {
            err << "stairhop events: cannot read " << cli::ForTerminal(path) << ": " << std::strerror(error) << "\n";
            return 1;
        }
        // Nothing is made just to be looked at.
        if (o.json) {
            out << "[]\n";
        } else {
            out << (o.clear ? "Nothing to clear: " : "No events recorded: ") << "there is no profile at " << cli::ForTerminal(path)
                << "\n";
        }
        return 0;
    }
    std::string message;
    // What message means depends on the branch: listing stops on it, while a clear goes ahead and
    // uses it only if Clear fails without a reason of its own.
    std::unique_ptr<eng::EventLog> log = eng::EventLog::OpenFile(path, eng::EventLog::kDefaultCap, &message, !o.clear);
    if (o.clear) {
        std::string problem;
        if (!log->Clear(&problem)) {
            err << "stairhop events: " << cli::ForTerminal(problem.empty() ? message : problem) << "\n";
            return 1;
        }
        out << "Event log cleared in " << cli::ForTerminal(path) << ".\n";
        return 0;
    }
    if (!message.empty()) {
        err << "stairhop events: " << cli::ForTerminal(message) << "\n";
        return 1;
    }
    // Unreadable events do not fail the command: their number goes to err and the rest are still
    // listed.
    int unreadable = 0;
    const auto events = log->All(&unreadable);
    if (unreadable > 0)
        err << "stairhop events: skipped " << unreadable << " unreadable event" << (unreadable == 1 ? "" : "s") << "\n";
    if (o.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& e : events) {
            // A nested object, so a value named "id" or "name" cannot collide with the event's own
            // fields.
            nlohmann::ordered_json values = nlohmann::ordered_json::object();
            for (const auto& [k, v] : e.values) values[k] = v;
            list.push_back({{"id", e.id}, {"sdk", e.sdk}, {"name", e.name}, {"values", values}, {"time_ms", e.timeMs}});
        }
        // Text that is not valid UTF-8 is written with replacement characters; dump's default
        // handler would throw.
        out << list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    }
    if (events.empty()) out << "No events recorded in " << cli::ForTerminal(path) << ".\n";
    for (const auto& e : events) {
        out << eng::GameServicesStore::FormatDate(e.timeMs) << "  " << cli::ForTerminal(e.sdk) << "  " << cli::ForTerminal(e.name);
        for (const auto& [k, v] : e.values) out << "  " << cli::ForTerminal(k) << "=" << cli::ForTerminal(v);
        out << "\n";
    }
    return 0;
}

CLI::App* AddEventsCommand(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err) {
    // Shared with the callback, since CLI11 fills the fields after this function has returned;
    // exitCode and the streams are held by reference and must last as long.
    auto options = std::make_shared<EventsOptions>();
    CLI::App* cmd = app.add_subcommand("events", "Show (or clear) the analytics events recorded on this machine");
    cmd->add_option("--profile", options->profileDir, "Profile directory (default: the player's own profile)")
        ->type_name("DIR");
    cmd->add_flag("--json", options->json, "One JSON array instead of lines");
    cmd->add_flag("--clear", options->clear, "Empty the event log (the progress stays)");
    cmd->callback([options, &exitCode, &out, &err] { exitCode = RunEvents(*options, out, err); });
    return cmd;
}
