#pragma once
// How many bytes a clip file takes once decoded for the mixer (one 16-bit channel at the
// mixer's rate), read from the file's headers without decoding it. A WAV file of the game's
// clips is stored in that format already; an Ogg Vorbis file is a tenth of that or less,
// so its size says nothing about the memory it takes: its length is read instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng::desktop {

// None when the file cannot be read or its headers make no sense.
std::optional<uintmax_t> DecodedClipBytes(const std::string& path, int mixerRate);

// For an Ogg Vorbis file's first and last bytes (its first page, and at least its last
// page): the frames it holds at the mixer's rate. None when they are not Ogg Vorbis.
std::optional<uintmax_t> OggVorbisFrames(std::string_view head, std::string_view tail, int mixerRate);

}  // namespace eng::desktop
