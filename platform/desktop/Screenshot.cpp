#include "platform/desktop/Screenshot.h"

#include "platform/desktop/GlApi.h"
#include <stb_image_write.h>

#include <cstring>

#include "platform/FileWrite.h"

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

    std::string reason;
    return WriteFileWhole(file, png.data(), png.size(), 0666, &reason) || fail(reason);
}

}  // namespace eng::desktop
