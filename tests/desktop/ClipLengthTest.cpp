// What a clip file will take decoded, read from its headers: a music loop stored as a small
// Ogg file must still count as the long clip it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/desktop/audio/AudioOutput.h"
#include "platform/desktop/audio/ClipLength.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMixerRate = 44100;
constexpr uint64_t kNoPacketEnds = ~uint64_t{0};

std::string LittleEndian(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// One Ogg page holding `payload` (under 255 bytes) as one segment.
std::string OggPage(uint64_t granule, const std::string& payload) {
    return std::string("OggS") + '\0' + '\0' + LittleEndian(granule, 8) + std::string(12, '\0') + '\1' +
           static_cast<char>(payload.size()) + payload;
}

// A Vorbis identification packet: the stream's channels and rate.
std::string VorbisHead(uint32_t rate, int channels) {
    return std::string("\x01vorbis", 7) + LittleEndian(0, 4) + static_cast<char>(channels) + LittleEndian(rate, 4) +
           std::string(12, '\0') + '\xb8' + '\1';
}

}  // namespace

TEST(ClipLength, OggLengthComesFromTheLastPageAtTheMixersRate) {
    const std::string audio(200, 'a');
    struct Case {
        const char* name;
        std::string file;
        std::optional<uintmax_t> frames;
    };
    const Case cases[] = {
        {"20 s at 22.05 kHz, resampled to 44.1", OggPage(0, VorbisHead(22050, 2)) + OggPage(20 * 22050, audio),
         uintmax_t{20 * 44100}},
        {"a last page that ends no packet says nothing", OggPage(0, VorbisHead(44100, 1)) + OggPage(44100 * 3, audio) +
                                                             OggPage(kNoPacketEnds, audio),
         uintmax_t{3 * 44100}},
        {"a part of a frame counts as one", OggPage(0, VorbisHead(48000, 1)) + OggPage(1, audio), uintmax_t{1}},
        {"no Ogg pages", std::string("RIFF") + std::string(200, '\0'), std::nullopt},
        {"not Vorbis", OggPage(0, std::string("OpusHead") + std::string(11, '\0')) + OggPage(960, audio), std::nullopt},
        {"a rate of 0", OggPage(0, VorbisHead(0, 1)) + OggPage(960, audio), std::nullopt},
        {"cut inside its first page", OggPage(0, VorbisHead(44100, 1)).substr(0, 30), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::desktop::OggVorbisFrames(c.file, c.file, kMixerRate), c.frames) << c.name;
    }
}

TEST(ClipLength, AFileIsMeasuredByWhatItHoldsDecoded) {
    const fs::path dir = fs::temp_directory_path() / ("stairhop_cliplength_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // The long page sits more than an Ogg page's length from the start: only the tail is read.
    const std::string filler = OggPage(kNoPacketEnds, std::string(250, 'f'));
    std::string longFile = OggPage(0, VorbisHead(22050, 1));
    while (longFile.size() < 200000) longFile += filler;
    longFile += OggPage(30 * 22050, std::string(100, 'a'));
    EXPECT_EQ(eng::desktop::DecodedClipBytes(write("loop.ogg", longFile), kMixerRate), uintmax_t{30 * 44100 * 2})
        << "one 16-bit channel at the mixer's rate";
    EXPECT_EQ(eng::desktop::DecodedClipBytes(write("blip.wav", std::string(5000, 'w')), kMixerRate), uintmax_t{5000})
        << "a WAV clip is stored as the mixer holds it";
    EXPECT_EQ(eng::desktop::DecodedClipBytes(write("noise.ogg", std::string(5000, 'n')), kMixerRate), std::nullopt);
    EXPECT_EQ(eng::desktop::DecodedClipBytes((dir / "absent.ogg").string(), kMixerRate), std::nullopt);

    // The sound backend on the loop alone: it is long, so it is not read (nor found
    // unreadable) before a source plays it.
    fs::remove(dir / "noise.ogg");
    fs::remove(dir / "blip.wav");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("STAIRHOP_SOUND_DIR", dir.c_str(), 1);
    std::vector<std::string> lines;
    eng::Log::Capture(&lines);
    {
        eng::desktop::AudioOutput out;
        std::string why;
        ASSERT_TRUE(out.Open(&why)) << why;
        for (int i = 0; i < 500 && !out.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(out.Ready());
        EXPECT_EQ(out.DecodedBytes(), 0u);
    }
    eng::Log::Capture(nullptr);
    for (const std::string& line : lines) EXPECT_EQ(line.find("loop.ogg"), std::string::npos) << line;
    unsetenv("STAIRHOP_SOUND_DIR");
    fs::remove_all(dir);
}
