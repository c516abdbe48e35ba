#pragma once
// Writing a whole file so that it is either complete or not there: the bytes go to a file
// beside the target, every write and the close are checked, and the file is renamed into
// place once complete. A crash or a full disk leaves the old file (or none), never a file
// that merely looks written.
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace eng {

// `mode` is the new file's permissions before the umask (0600 for the player's own files).
// A device or a pipe is written in place, as there is no file to replace. On failure the
// partial file is removed and `why` says what went wrong (the system's reason).
bool WriteFileWhole(const std::string& file, const void* data, size_t size, mode_t mode, std::string* why);

}  // namespace eng
