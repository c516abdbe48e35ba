#include <CLI/CLI.hpp>
#include <iostream>
#include <string_view>

#include "app/Cli.h"
#include "app/TableCli.h"

// Interim: the table commands get their own parser until they join cli::Run.
int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "table") return cli::Run(argc, argv);
    CLI::App app{"Stairhop", "stairhop"};
    int exitCode = 0;
    AddTableCommands(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "stairhop: " << e.what() << "\nTry 'stairhop table --help' for more information.\n";
        return 2;
    }
    return exitCode;
}
