/*
 * Makes one scratch folder at start-up, then runs fuzz::StoredValues there for each input.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzEntries.h"

namespace {
std::string dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stairhop-fuzz-XXXXXX").string();
    // Replaces the X characters in place, hence the writable buffer.
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::StoredValues(data, size, dir)) __builtin_trap();
    return 0;
}
