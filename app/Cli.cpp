#include "app/Cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/ProfileCommand.h"
#include "app/TableCli.h"

namespace cli {

namespace {
constexpr int kUsageError = 2;
}

int Run(int argc, char** argv) {
    CLI::App app{"Stairhop: climb the zig-zag road, one tap per floor.", "stairhop"};
    app.set_version_flag("--version", std::string("stairhop ") + STAIRHOP_VERSION);
    app.require_subcommand(0, 1);

    ProfileOptions profile;
    auto* profileCmd = app.add_subcommand("profile", "Show, set or clear the stored preferences of a profile");
    profileCmd->add_option("--profile", profile.profileDir, "Profile directory (default: the player's own profile)");
    profileCmd->require_subcommand(1);
    auto* show = profileCmd->add_subcommand("show", "Show every stored preference key with its value");
    show->add_flag("--json", profile.json, "One JSON object instead of lines");
    auto* set = profileCmd->add_subcommand("set", "Store one value (an integer when VALUE is one, else text)");
    set->add_option("KEY", profile.key, "Preference key")->required();
    set->add_option("VALUE", profile.value, "Value")->required();
    auto* reset = profileCmd->add_subcommand("reset", "Clear every stored preference");
    reset->add_flag("--yes", profile.yes, "Do not ask for confirmation");

    int tableExit = 0;
    CLI::App* tableCmd = AddTableCommands(app, tableExit);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "stairhop: " << e.what() << "\nTry 'stairhop --help' for more information.\n";
        return kUsageError;
    }

    if (tableCmd->parsed()) return tableExit;
    if (profileCmd->parsed()) {
        profile.action = show->parsed() ? "show" : set->parsed() ? "set" : "reset";
        return RunProfile(profile, std::cin, std::cout, std::cerr);
    }
    std::cout << app.help();
    return 0;
}

}  // namespace cli
