/*
 * Replaces a regular file in one step: the bytes go to a sibling file, renamed over the target
 * only once written, synced and closed. On failure the sibling is removed and the old content
 * stays.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {

// Every byte written or the reason why not (a full disk takes part of a write, then fails).
std::string WriteAll(int fd, const unsigned char* bytes, size_t size) {
    // A write may take only part: of 10 bytes, if 4 go first, the next call offers the remaining
    // 6.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing more could be written";
        done += static_cast<size_t>(n);
    }
    return "";
}

}  // namespace

bool WriteFileWhole(const std::string& file, const void* data, size_t size, mode_t mode, std::string* why) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A rename would replace a device or pipe itself, so its existing node is written
        // directly.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return fail(std::strerror(errno));
        std::string problem = WriteAll(fd, bytes, size);
        if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
        return problem.empty() || fail(problem);
    }
    // Staying in the target's directory avoids a rename across file systems, which fails.
    const std::string partial = file + ".partial-" + std::to_string(::getpid());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return fail(std::strerror(errno));
    std::string problem = WriteAll(fd, bytes, size);
    // EINVAL means the descriptor cannot be synced, which is tolerated.
    if (problem.empty() && ::fsync(fd) != 0 && errno != EINVAL) problem = std::strerror(errno);
    // Close runs even after a failure, but the first reason is kept.
    if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
    if (problem.empty() && std::rename(partial.c_str(), file.c_str()) != 0) problem = std::strerror(errno);
    if (problem.empty()) return true;
    ::unlink(partial.c_str());
    return fail(problem);
}

}  // namespace eng
