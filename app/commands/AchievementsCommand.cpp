/*
 * Lists a profile's achievements or leaderboards as lines of text or as one JSON array.
 * AddGameServicesCommands registers both subcommands, whose callback calls RunAchievements or
 * RunLeaderboard. Both go through WithStore, which opens the preference store, joins it with the
 * definitions from the shipped asset and hands the result to a lambda that prints it. Results go
 * to out and problems to err, so a warning does not end up inside the JSON.
 */
#include "app/commands/AchievementsCommand.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/TerminalText.h"
#include "data/TableAssets.h"
#include "platform/PreferenceStore.h"
#include "platform/gameservices/GameServicesStore.h"

namespace {

// The player's store read as it is (never repaired, moved or locked: listing is looking),
// an empty one when the profile does not exist yet, or null after saying why it cannot be read.
std::unique_ptr<eng::PreferenceStore> OpenStore(const std::string& dir, std::ostream& err) {
    const std::string path =
        dir.empty() ? eng::PreferenceStore::DefaultPath() : eng::PreferenceStore::PathInProfileDir(dir);
    std::string message;
    auto store = eng::PreferenceStore::OpenFile(path, &message, eng::PreferenceStore::Access::Read);
    // A message alone does not stop the listing: it is printed, and the store is still used unless
    // ReadError has text too.
    if (!message.empty()) err << "stairhop: " << cli::ForTerminalLines(message) << "\n";
    if (!store->ReadError().empty()) return nullptr;
    return store;
}

// Problems in the asset are printed but do not change the exit code; whatever Parse returned is
// still listed.
eng::GameServicesDefinitions Definitions(std::ostream& err) {
    std::vector<std::string> problems;
    auto defs = eng::GameServicesDefinitions::Parse(Vexor53::ShippedAssetText("GameServicesAsset.json"), &problems);
    for (const auto& p : problems) err << "stairhop: achievements asset: " << cli::ForTerminal(p) << "\n";
    return defs;
}

// Returns 1 when the store cannot be read, otherwise the body's own result. prefs is declared
// before store, which is built on it, so it is destroyed after it.
template <class Body>
int WithStore(const GameServicesListOptions& o, std::ostream& err, Body body) {
    auto prefs = OpenStore(o.profileDir, err);
    if (!prefs) return 1;
    eng::GameServicesStore store(*prefs, Definitions(err));
    return body(store);
}

}  // namespace

int RunAchievements(const GameServicesListOptions& o, std::ostream& out, std::ostream& err) {
    return WithStore(o, err, [&](const eng::GameServicesStore& store) {
        if (!o.json) {
            for (const auto& line : store.AchievementLines()) out << cli::ForTerminal(line) << "\n";
            return 0;
        }
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        const auto states = store.Achievements();
        // States and definitions are paired by index, so Achievements() has to keep the order and
        // length of the definitions.
        for (size_t i = 0; i < states.size(); ++i) {
            const auto& d = store.definitions().achievements[i];
            const auto at = store.CompletedAt(d.id);
            list.push_back({{"id", d.id},
                            {"title", d.title},
                            {"description", d.description},
                            {"percent", states[i].percentCompleted},
                            {"unlocked", states[i].completed},
                            {"unlocked_at_ms", at ? nlohmann::ordered_json(*at) : nlohmann::ordered_json()}});
        }
        out << list.dump() << "\n";
        return 0;
    });
}

int RunLeaderboard(const GameServicesListOptions& o, std::ostream& out, std::ostream& err) {
    return WithStore(o, err, [&](const eng::GameServicesStore& store) {
        if (!o.json) {
            for (const auto& line : store.LeaderboardLines()) out << cli::ForTerminal(line) << "\n";
            return 0;
        }
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& board : store.definitions().leaderboards) {
            nlohmann::ordered_json scores = nlohmann::ordered_json::array();
            int rank = 0;
            for (const auto& s : store.Scores(board.id))
                scores.push_back({{"rank", ++rank}, {"user", s.userID}, {"value", s.value}, {"date", s.date}});
            list.push_back({{"id", board.id}, {"title", board.title}, {"scores", scores}});
        }
        // The first three arguments are dump's defaults; the last makes a user name that is not
        // valid UTF-8 come out with replacement characters, where the default handler would throw.
        out << list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    });
}

// exitCode, out and err are captured by reference, so they must outlive the parsing that runs the
// callback.
void AddGameServicesCommands(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err) {
    const std::pair<const char*, const char*> commands[] = {
        {"achievements", "List the achievements and which ones are unlocked"},
        {"leaderboard", "List the best floors reached in each stage mode"}};
    for (const auto& [name, help] : commands) {
        // CLI11 writes into these fields while parsing, after this loop pass has ended; the
        // callback's copy of the pointer keeps them alive.
        auto options = std::make_shared<GameServicesListOptions>();
        CLI::App* cmd = app.add_subcommand(name, help);
        cmd->add_option("--profile", options->profileDir, "Profile directory (default: the player's own profile)")
            ->type_name("DIR");
        cmd->add_flag("--json", options->json, "One JSON array instead of lines");
        const bool achievements = std::string(name) == "achievements";
        cmd->callback([options, achievements, &exitCode, &out, &err] {
            exitCode = achievements ? RunAchievements(*options, out, err) : RunLeaderboard(*options, out, err);
        });
    }
}
