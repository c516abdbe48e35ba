#pragma once
// stairhop achievements [--profile DIR] [--json] and stairhop leaderboard [--profile DIR]
// [--json]: the game-services screens as text.
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

struct GameServicesListOptions {
    std::string profileDir;  // empty: the player's own profile
    bool json = false;
};

int RunAchievements(const GameServicesListOptions& options, std::ostream& out, std::ostream& err);
int RunLeaderboard(const GameServicesListOptions& options, std::ostream& out, std::ostream& err);

// Registers "achievements" and "leaderboard"; each runs as a CLI11 callback.
void AddGameServicesCommands(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err);
