// stairhop_sfx OUT_DIR: renders every clip of the sound bank into OUT_DIR as "<name>.wav".
// A file whose bytes would not change is left alone, so its time stamp stays.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/sfx/SoundBank.h"
#include "tools/sfx/Synth.h"

namespace {

// A file that is missing or cannot be opened counts as different, so main goes on to write it.
bool SameBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stairhop_sfx OUT_DIR\n");
        // Wrong usage exits with 2, a failed directory or write with 1.
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // A directory that already exists is no error, and the error_code form reports failure without
    // throwing.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "stairhop_sfx: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (int id = 0; id < kSoundTypeCount; ++id) {
        const auto type = static_cast<SoundType>(id);
        // An id without a clip renders to no samples, so its file is just the 44-byte header.
        const std::vector<uint8_t> bytes = sfx::EncodeWav(sfx::RenderClip(type));
        const std::filesystem::path file = dir / sfx::ClipFileName(type);
        if (SameBytes(file, bytes)) continue;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "stairhop_sfx: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
