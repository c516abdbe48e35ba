#pragma once
// The command line of the stairhop program. Results go to stdout, errors to stderr; a usage
// error exits with 2, bad input with 1.
#include <iosfwd>
#include <string>
#include <vector>

struct GameBackend;

namespace cli {

int Run(int argc, char** argv);
// The same on the given game backend and streams; args[0] is the program name.
int Run(const std::vector<std::string>& args, const GameBackend& backend, std::ostream& out, std::ostream& err);

}  // namespace cli
