// Games come from a backend that cannot build one, so no command plays for long; profiles
// and relative paths land in a scratch folder, and output goes nowhere.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string pattern = fuzz::ScratchFolder();
    ::setenv("STAIRHOP_PROFILE", pattern.c_str(), 1);
    if (::chdir(pattern.c_str()) != 0) std::abort();
    // "profile reset" asks on stdin; table commands print to stdout.
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::CommandLine(data, size)) __builtin_trap();
    return 0;
}
