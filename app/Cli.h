#pragma once
// The command line of the stairhop program. Results go to stdout, errors to stderr; a usage
// error exits with 2, bad input with 1.
#include <iosfwd>

namespace cli {

int Run(int argc, char** argv);

}  // namespace cli
