// The command line: the bytes, split at NUL, are the arguments after "stairhop". Games come
// from a backend that cannot build one, so no command plays for long; profiles live in a
// temporary folder, and the commands' output goes nowhere. Every argument list ends in an
// exit code, never in a crash or an escaped exception.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/commands/HeadlessGame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stairhop-fuzz-XXXXXX").string();
    const char* dir = ::mkdtemp(pattern.data());
    if (dir) {
        ::setenv("STAIRHOP_PROFILE", dir, 1);
        if (::chdir(dir) != 0) std::abort();
    }
    // "profile reset" asks on stdin; table commands print to stdout.
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"stairhop"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    if (args.size() > 24) return 0;
    GameBackend backend;
    backend.make = [](const RunRequest&, std::string*) { return std::unique_ptr<HeadlessGame>(); };
    backend.stageCount = [] { return 30; };
    std::ostringstream out, err;
    const int rc = cli::Run(args, backend, out, err);
    if (rc < 0 || rc > 2) __builtin_trap();
    return 0;
}
