/*
 * Tests each input as a preference file in one scratch folder, which the initializer creates
 * before the first input.
 */
#include <string>

#include "fuzz/FuzzEntries.h"

namespace {
std::string dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = fuzz::ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::StoredValues(data, size, dir)) __builtin_trap();
    return 0;
}
