/*
 * Turns a failed replay round trip into a trap the fuzzer reports.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::ReplayReader(data, size)) __builtin_trap();
    return 0;
}
