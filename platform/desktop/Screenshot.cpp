#include "platform/desktop/Screenshot.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng::desktop {

std::vector<uint8_t> ReadFramebuffer(int w, int h) {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> out(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row);
    // The window has no use for alpha; a picture file should not be see-through.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

namespace {

void Append(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

// Every byte written or the reason why not (a full disk takes part of a write, then fails).
std::string WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing more could be written";
        done += static_cast<size_t>(n);
    }
    return "";
}

}  // namespace

bool WritePng(const std::string& file, int w, int h, const std::vector<uint8_t>& rgba, std::string* why) {
    const auto fail = [&](const std::string& reason) {
        if (why) *why = "cannot write " + file + ": " + reason;
        return false;
    };
    // The whole picture is encoded first, so that what reaches the file is checked write by
    // write and a failure leaves no picture that merely looks written.
    std::vector<uint8_t> png;
    // Fast compression: a frame is written in a few milliseconds instead of a hundred.
    stbi_write_png_compression_level = 2;
    if (stbi_write_png_to_func(Append, &png, w, h, 4, rgba.data(), w * 4) == 0 || png.empty())
        return fail("the picture could not be encoded");

    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written in place; there is nothing to leave behind.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return fail(std::strerror(errno));
        std::string problem = WriteAll(fd, png);
        if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
        return problem.empty() || fail(problem);
    }
    // A file is written beside its place and renamed into it once complete and closed.
    const std::string partial = file + ".partial-" + std::to_string(::getpid());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::strerror(errno));
    std::string problem = WriteAll(fd, png);
    if (problem.empty() && ::fsync(fd) != 0 && errno != EINVAL) problem = std::strerror(errno);
    if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
    if (problem.empty() && std::rename(partial.c_str(), file.c_str()) != 0) problem = std::strerror(errno);
    if (problem.empty()) return true;
    ::unlink(partial.c_str());
    return fail(problem);
}

}  // namespace eng::desktop
