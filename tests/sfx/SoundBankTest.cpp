// The rendered sound bank: one file per sound id beside the build, matching what the
// synthesiser makes now, at the bank's lengths, levelled with headroom, loops seamless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/SoundList.h"
#include "tools/sfx/SoundBank.h"
#include "tools/sfx/Synth.h"

namespace {

// Reads rendered clips back from disk, as raw bytes and as floats, and holds them against the clip
// table and the synthesiser's constants. One test walks the sound ids for format, length, level
// and uniqueness, another checks looping clips at their seam, a third renders a few clips again
// and compares them byte for byte. The last feeds the encoder hand-made samples and needs no file.
// The others need the clips rendered into STAIRHOP_SOUND_DIR beforehand.
struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
    std::vector<uint8_t> bytes;
};

// Little-endian: bytes 2C 01 00 00 give 300. The top byte is widened to unsigned first, since
// shifting 128 or more by 24 would overflow an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads the canonical 44-byte-header PCM files the synthesiser writes; empty on anything else.
Wav ReadWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    w.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const uint8_t* b = w.bytes.data();
    // The size test comes first so that the later reads stay inside the buffer; a missing file
    // gives zero bytes and stops here. A rejected file keeps its bytes but has no samples, so
    // callers test the samples.
    if (w.bytes.size() < 44 || std::memcmp(b, "RIFF", 4) || std::memcmp(b + 8, "WAVEfmt ", 8) ||
        std::memcmp(b + 36, "data", 4) || U32(b + 40) + 44 != w.bytes.size())
        return w;
    w.channels = U16(b + 22);
    w.rate = static_cast<int>(U32(b + 24));
    w.bits = U16(b + 34);
    for (size_t i = 44; i + 1 < w.bytes.size(); i += 2)
        w.samples.push_back(static_cast<float>(static_cast<int16_t>(U16(b + i))) / 32767.f);
    return w;
}

std::string FileOf(SoundType t) { return std::string(STAIRHOP_SOUND_DIR) + "/" + sfx::ClipFileName(t); }

// Relies on the music ids coming first in the enum, up to and including kLastBgmSoundType.
bool IsMusic(int id) { return id <= kLastBgmSoundType; }

}  // namespace

TEST(SoundBank, EveryIdHasAFileAtItsLengthLevelledWithHeadroom) {
    std::map<std::vector<uint8_t>, std::string> seen;
    for (int id = 0; id < kSoundTypeCount; ++id) {
        const auto t = static_cast<SoundType>(id);
        const std::string name = SoundTypeName(t);
        const Wav w = ReadWav(FileOf(t));
        ASSERT_FALSE(w.samples.empty()) << name << ": missing or unreadable " << FileOf(t);
        EXPECT_EQ(w.channels, 1) << name;
        EXPECT_EQ(w.rate, sfx::kRate) << name;
        EXPECT_EQ(w.bits, 16) << name;
        // The world stops a one-shot source after its clip's length: the file must agree.
        EXPECT_EQ(w.samples.size(), static_cast<size_t>(std::lround(SoundClip(t)->length * sfx::kRate))) << name;

        EXPECT_LE(sfx::PeakDb(w.samples), sfx::kPeakCeilingDb + 0.01f) << name;
        if (IsMusic(id)) {
            EXPECT_NEAR(sfx::RmsDb(w.samples), sfx::kMusicLoudnessDb, 1.f) << name;
            EXPECT_GE(SoundClip(t)->length, 4.f) << name;
            EXPECT_LE(SoundClip(t)->length, 20.f) << name;
        } else {
            // Within a few dB of one another: the peak ceiling may hold a spiky one back.
            EXPECT_LE(sfx::ShortTermDb(w.samples), sfx::kEffectLoudnessDb + 0.1f) << name;
            EXPECT_GE(sfx::ShortTermDb(w.samples), sfx::kEffectLoudnessDb - 3.f) << name;
        }
        // Loops are exempt: their ends need not be silent, only meet each other, which the next
        // test checks.
        if (!SoundLoops(t)) {
            EXPECT_LT(std::abs(w.samples.front()), 1e-3f) << name << " starts with a click";
            EXPECT_LT(std::abs(w.samples.back()), 1e-3f) << name << " ends with a click";
        }
        // When the bytes are already a key, emplace keeps the old entry, so the message names the
        // earlier sound.
        const auto [it, fresh] = seen.emplace(w.bytes, name);
        EXPECT_TRUE(fresh) << name << " sounds exactly like " << it->second;
    }
}

TEST(SoundBank, LoopsJoinWithoutAJump) {
    for (int id = 0; id < kSoundTypeCount; ++id) {
        const auto t = static_cast<SoundType>(id);
        if (!SoundLoops(t)) continue;
        const Wav w = ReadWav(FileOf(t));
        ASSERT_GT(w.samples.size(), 2u) << SoundTypeName(t);
        std::vector<float> steps;
        for (size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
        // Picks the 99.9th percentile step without a full sort: of 10000 steps, index 9990, so the
        // nine largest cannot excuse a bad join.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const float usual = steps[steps.size() * 999 / 1000];
        const float join = std::abs(w.samples.front() - w.samples.back());
        EXPECT_LE(join, 2.f * usual + 1e-4f) << SoundTypeName(t) << ": the loop point jumps by " << join;
    }
}

TEST(SoundBank, RenderingIsDeterministicAndMatchesTheBuiltFiles) {
    // A tune, a noise-made loop, a voice and a one-shot of noise and tones.
    const SoundType cases[] = {SoundType::BgmInGame_Theme6, SoundType::ElectricLoop, SoundType::VoiceThanks,
                               SoundType::PlayerExplosion};
    for (SoundType t : cases) {
        // Two renders in one process must agree before the file is compared, which separates
        // unstable rendering from an outdated file.
        const std::vector<uint8_t> first = sfx::EncodeWav(sfx::RenderClip(t));
        EXPECT_EQ(first, sfx::EncodeWav(sfx::RenderClip(t))) << SoundTypeName(t);
        EXPECT_EQ(first, ReadWav(FileOf(t)).bytes) << SoundTypeName(t) << ": the built file is stale";
    }
}

TEST(SoundBank, EncodesPcmWithClampedRoundedSamples) {
    const std::vector<uint8_t> bytes = sfx::EncodeWav({0.f, 1.f, -1.f, 2.f, -3.f, 0.5f});
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(U32(bytes.data() + 4), 36u + 12u);
    // 0.5 scales to 16383.5 and rounds up to 16384; 2 and -3 clamp to full scale, which is 32767
    // on both sides.
    const int16_t expected[] = {0, 32767, -32767, 32767, -32767, 16384};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<int16_t>(U16(bytes.data() + 44 + 2 * i)), expected[i]) << i;
}
