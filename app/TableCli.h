#pragma once
// The "table" command line: see what sheet text turns into, build data assets from it, and
// check the shipped tables.
//
//   stairhop table parse  [--parse tab|json] [--naming POLICY] FILE
//   stairhop table import --kind stage|character|buff [--parse tab|json] [--naming POLICY] FILE
//   stairhop table check  [DIR]
//
// POLICY is none, snake-to-camel, camel-to-snake-lower or camel-to-snake-upper. Results go
// to stdout, problems to stderr. Bad input sets exit code 1; usage errors are CLI11 parse
// errors, which the caller turns into exit code 2.
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

// Registers "table" on app and returns it (test parsed() after parsing). A table command
// runs as a CLI11 callback during parsing and stores its exit code in exitCode, which must
// outlive the parse.
CLI::App* AddTableCommands(CLI::App& app, int& exitCode);

// The commands themselves, for callers that parse their own arguments.
struct TableSourceOptions {
    std::string parse = "tab";
    std::string naming = "none";
    std::string file;
};
int RunTableParse(const TableSourceOptions& options, std::ostream& out, std::ostream& err);
int RunTableImport(const std::string& kind, const TableSourceOptions& options, std::ostream& out, std::ostream& err);
// dir holds the sheet text files; the asset files beside it (dir/../data) are compared
// with the built-in copies when they exist.
int RunTableCheck(const std::string& dir, std::ostream& out, std::ostream& err);
