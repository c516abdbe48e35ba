#pragma once
// What each fuzz target does with one input, shared with the test suite, which replays every
// saved case of tests/fuzz-cases/<target>/ through the same code. Each returns false when
// the code under test broke a promise without crashing (for example a refusal without a
// reason); a crash or an escaped exception is a failure on its own.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

bool SheetText(const uint8_t* data, size_t size);
bool JsonMapper(const uint8_t* data, size_t size);
// The first byte picks the table, the source format and the key rewrite.
bool TableImport(const uint8_t* data, size_t size);
// The bytes are a preference file, written into dir and opened there.
bool StoredValues(const uint8_t* data, size_t size, const std::string& dir);
// The bytes, split at NUL, are the arguments after "stairhop"; profiles go below
// $STAIRHOP_PROFILE, which the caller points at a scratch folder.
bool CommandLine(const uint8_t* data, size_t size);
// The bytes are a replay file: refused with a reason naming where, or read; what is read
// writes back as text the reader takes to the same replay.
bool ReplayReader(const uint8_t* data, size_t size);

// A fresh folder below the temporary folder for a target's files, removed with everything in
// it when the process exits; aborts when none can be made.
std::string ScratchFolder();

}  // namespace fuzz
