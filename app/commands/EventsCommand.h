#pragma once
// stairhop events [--profile DIR] [--json] [--clear]: the analytics events recorded beside a
// profile's progress, oldest first, or emptied.
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

struct EventsOptions {
    std::string profileDir;  // empty: the player's own profile
    bool json = false;
    bool clear = false;
};

int RunEvents(const EventsOptions& options, std::ostream& out, std::ostream& err);

// Registers "events"; it runs as a CLI11 callback and stores its exit code in exitCode.
CLI::App* AddEventsCommand(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err);
