#pragma once
// Plays every piece of music and every effect by sound id; each id owns one audio source.
#include <vector>

#include "data/SoundType.h"
#include "library/MonoSingleton.h"
#include "platform/Presentation.h"

class GameSoundManager : public MonoSingleton<GameSoundManager> {
public:
    // Indexed by the numeric value of SoundType; entries may be empty, the list may be short.
    std::vector<eng::Ref<eng::AudioSource>> SoundList;

    void PlaySound(SoundType type, float delay = 0.f);
    void StopSound(SoundType type);
    void PlayBgm(int theme, float delay = 0.f);
    void StopAllBgm();
    eng::AudioSource* GetAudioSourceByType(SoundType type) const;
    void SetBgmMute(bool isMute);
    void SetSfxMute(bool isMute);

    void PlayRandGoSound(float delay = 0.f);
    void PlayRandYouWinSound(float delay = 0.f);
    void PlayRandPlayerYehooSound(float delay = 0.f);
    void PlayRandSheepCatchSound(float delay = 0.f);
    void PlayRandPimbleYehooSound(float delay = 0.f);
    void PlayRandOuchSound(float delay = 0.f);
    void PlayTicTokSound(float delay = 0.f);

    // Which of `variants` numbered variants (2 or 5) a uniform draw r in [0, 1] picks.
    static int VariantForDraw(float r, int variants);

protected:
    void Awake() override;
    void WipeFields() override;

private:
    void PlayRandomVariant(SoundType first, int variants, float delay);
    void InstallHooks();
    void ApplyStoredMuteFlags();
};
