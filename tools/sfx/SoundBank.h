#pragma once
// Every clip of the game's sound bank, rendered at the length the bank gives it and levelled:
// music to one loudness, effects and voices to another, all with headroom below full scale.
#include <string>
#include <vector>

#include "data/SoundType.h"

namespace sfx {

constexpr float kMusicLoudnessDb = -20.f;   // RMS over the whole loop
constexpr float kEffectLoudnessDb = -15.f;  // the loudest 50 ms
constexpr float kPeakCeilingDb = -3.f;

// The levelled clip of one id, mono at kRate.
std::vector<float> RenderClip(SoundType type);
// "<clip name>.wav"
std::string ClipFileName(SoundType type);

// Unlevelled renderings, by kind.
std::vector<float> RenderMusic(int tune, double seconds);
std::vector<float> RenderEffect(SoundType type, double seconds, bool loop);

}  // namespace sfx
