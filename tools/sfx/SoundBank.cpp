/*
 * Renders one clip by sending music ids to RenderMusic and the rest to RenderEffect, then levels
 * the result. Loudness is set first and the peak checked after, because the first gain moves the
 * peak.
 */
#include "tools/sfx/SoundBank.h"

#include <algorithm>

#include "app/SoundList.h"
#include "tools/sfx/Synth.h"

namespace sfx {

std::string ClipFileName(SoundType type) { return std::string(SoundTypeName(type)) + ".wav"; }

std::vector<float> RenderClip(SoundType type) {
    const eng::AudioClip* clip = SoundClip(type);
    if (!clip) return {};
    const int id = static_cast<int>(type);
    const bool music = id <= kLastBgmSoundType;
    std::vector<float> samples = music ? RenderMusic(id, clip->length) : RenderEffect(type, clip->length, SoundLoops(type));
    // Level by loudness, then pull back whatever would break the ceiling.
    const float loudness = music ? RmsDb(samples) : ShortTermDb(samples);
    // The meters return -200 for silence, which would otherwise ask for an enormous gain.
    if (loudness > -150.f) Gain(samples, (music ? kMusicLoudnessDb : kEffectLoudnessDb) - loudness);
    const float peak = PeakDb(samples);
    // A clip with sharp peaks therefore ends up below its loudness target: a peak at -1 dB takes
    // the whole clip down by 2.
    if (peak > kPeakCeilingDb) Gain(samples, kPeakCeilingDb - peak);
    return samples;
}

}  // namespace sfx
