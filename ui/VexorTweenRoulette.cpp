/*
 * Swings a needle by a rotator tween and reports the split beneath it. RunRoulette notes the
 * current split, stores one callback and starts the swing; Update then polls the needle and calls
 * back when the split changes. GetCurrRouletteSplit serves this polling and also the final read,
 * where it can halt the needle first.
 */
#include "ui/VexorTweenRoulette.h"

#include <algorithm>
#include <cmath>

#include "presentation/GameSoundManager.h"

namespace {
void Sound(SoundType type, bool play) {
    if (GameSoundManager* sound = GameSoundManager::Instance()) {
        if (play) {
            sound->PlaySound(type);
        } else {
            sound->StopSound(type);
        }
    }
}
}  // namespace

// Brings angles into the range above -180 up to 180, so an Euler reading of 315 matches a border
// written as -45. An input of -190 becomes 170, and 180 stays 180.
float VexorTweenRoulette::GetConvertedAngle(float angle) {
    float a = std::fmod(angle, 360.f);
    if (a < 0.f) a += 360.f;
    return a > 180.f ? a - 360.f : a;
}

RouletteSplitInfo VexorTweenRoulette::SplitAt(float angle) const {
    if (SplitInfoList.empty()) return RouletteSplitInfo::Fallback();
    const float a = GetConvertedAngle(angle);
    for (const RouletteSplitInfo& split : SplitInfoList) {
        // Sorting the borders lets a split be listed in either direction. A split must not cross
        // 180: one from 170 to 190 would become 170 and -170 and cover nearly the whole dial.
        const float s = GetConvertedAngle(split.AngleStart);
        const float e = GetConvertedAngle(split.AngleEnd);
        if (std::min(s, e) <= a && a <= std::max(s, e)) return split;
    }
    // An angle in a gap between splits answers with the first split.
    return SplitInfoList.front();
}

RouletteSplitInfo VexorTweenRoulette::GetCurrRouletteSplit(bool stop) {
    eng::Transform* needle = RectTransIndicator.get();
    if (needle && stop)
        if (VexorTweenRotation* rotator = DctRotator.get()) {
            // Killed before the angle is read below, so the needle rests on the split that is
            // returned.
            rotator->KillTween();
            Sound(SoundType::RouletteLoop, false);
            Sound(SoundType::RouletteImpact, true);
        }
    if (SplitInfoList.empty()) return RouletteSplitInfo::Fallback();
    if (!needle) return SplitInfoList.front();
    return SplitAt(needle->localEulerAngles().z);
}

void VexorTweenRoulette::RunRoulette(std::function<void(int)> callback) {
    // Taken before the swing, so the first callback waits for a real change of split.
    LastSplit = GetCurrRouletteSplit(false);
    OnChangeSplit = std::move(callback);
    OnChangeSplitWithColor = nullptr;
    TweenRoulette();
}

void VexorTweenRoulette::RunRoulette(std::function<void(int, eng::Color)> callback) {
    LastSplit = GetCurrRouletteSplit(false);
    OnChangeSplitWithColor = std::move(callback);
    // Only one callback is kept; Update tries OnChangeSplit first, so a leftover one would hide
    // the colour version.
    OnChangeSplit = nullptr;
    TweenRoulette();
}

void VexorTweenRoulette::TweenRoulette() {
    VexorTweenRotation* rotator = DctRotator.get();
    if (!rotator) return;
    rotator->KillTween();
    rotator->StartAngle = {0.f, 180.f, AngleStart};
    rotator->EndAngle = {0.f, 180.f, AngleEnd};
    rotator->EaseType = EaseType;
    rotator->RotMode = RotMode;
    rotator->Duration = Duration;
    rotator->RunTween();
    Sound(SoundType::RouletteLoop, true);
}

void VexorTweenRoulette::Update() {
    VexorTweenRotation* rotator = DctRotator.get();
    // Once the swing is stopped the callbacks stop too, which leaves the caption on the last
    // reported split.
    if (!rotator || !rotator->IsTweening()) return;
    const RouletteSplitInfo split = GetCurrRouletteSplit(false);
    if (split == LastSplit) return;
    LastSplit = split;
    if (OnChangeSplit) {
        OnChangeSplit(split.MultipleValue);
    } else if (OnChangeSplitWithColor) {
        OnChangeSplitWithColor(split.MultipleValue, split.SplitColor);
    }
}

// Puts the needle at the swing's start, which StartOffer relies on when it reads the split right
// after showing the dial.
void VexorTweenRoulette::OnEnable() {
    Sound(SoundType::RouletteLoop, false);
    if (VexorTweenRotation* rotator = DctRotator.get())
        rotator->transform()->setLocalEulerAngles({0.f, 180.f, AngleStart});
}

void VexorTweenRoulette::OnDisable() { Sound(SoundType::RouletteLoop, false); }
