#include "platform/desktop/audio/ClipLength.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace eng::desktop {

namespace {

constexpr size_t kPageHeader = 27;  // "OggS" to the segment count
// An Ogg page is at most this long, so the last one starts within this many bytes of the end.
constexpr size_t kLongestPage = kPageHeader + 255 + 255 * 255;

uint64_t LittleEndian(std::string_view bytes, size_t at, size_t count) {
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

}  // namespace

std::optional<uintmax_t> OggVorbisFrames(std::string_view head, std::string_view tail, int mixerRate) {
    // The first page holds the identification packet alone: its sample rate.
    if (head.size() < kPageHeader || head.substr(0, 4) != "OggS") return std::nullopt;
    const size_t packet = kPageHeader + static_cast<uint8_t>(head[26]);
    if (head.size() < packet + 16 || head.substr(packet, 7) != std::string_view("\x01vorbis", 7)) return std::nullopt;
    const uint64_t rate = LittleEndian(head, packet + 12, 4);
    if (rate == 0 || mixerRate <= 0) return std::nullopt;
    // The last page that ends a packet carries the stream's length in frames at that rate
    // (a page that ends none says -1).
    for (size_t at = tail.rfind("OggS"); at != std::string_view::npos; at = at ? tail.rfind("OggS", at - 1) : std::string_view::npos) {
        if (at + kPageHeader > tail.size()) continue;
        const uint64_t granule = LittleEndian(tail, at + 6, 8);
        if (granule == ~uint64_t{0}) continue;
        return (granule * static_cast<uint64_t>(mixerRate) + rate - 1) / rate;
    }
    return std::nullopt;
}

std::optional<uintmax_t> DecodedClipBytes(const std::string& path, int mixerRate) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    if (std::filesystem::path(path).extension() != ".ogg") return size;
    std::ifstream in(path, std::ios::binary);
    std::string head(std::min<uintmax_t>(size, 4096), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const uintmax_t tailStart = size > kLongestPage ? size - kLongestPage : 0;
    std::string tail(static_cast<size_t>(size - tailStart), '\0');
    in.seekg(static_cast<std::streamoff>(tailStart));
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!in) return std::nullopt;
    const auto frames = OggVorbisFrames(head, tail, mixerRate);
    if (!frames) return std::nullopt;
    return *frames * 2;  // one 16-bit channel: the mixer mixes every clip down to it
}

}  // namespace eng::desktop
