/*
 * Uses a sound id directly as an index into SoundList and starts, stops or mutes the source found
 * there; an id without a source is ignored. Ids up to kLastBgmSoundType are treated as music and
 * the later ones as effects, which is how the mute and stop loops divide the list. Awake installs
 * the hooks through which data and library code reach the manager, then applies the stored mute
 * flags. The random methods turn one draw into an offset from a first id and end in PlaySound.
 */
#include "presentation/GameSoundManager.h"

#include "data/GameDataHooks.h"
#include "data/GameDataManager.h"
#include "library/GameUtility.h"
#include "library/InstallHook.h"
#include "library/SoundHooks.h"
#include "platform/World.h"

namespace {

// SetBgmMute ends right before this id and SetSfxMute starts at it, so no id belongs to both
// groups.
constexpr int kFirstSfx = kLastBgmSoundType + 1;

// Relies on the variants of a sound having consecutive ids: index 3 is the fourth variant.
SoundType Offset(SoundType first, int index) { return static_cast<SoundType>(static_cast<int>(first) + index); }

// The hook table outlives any one world: a hook called where no world or no sound player
// exists does nothing.
GameSoundManager* CurrentSoundManager() {
    return eng::World::CurrentOrNull() ? GameSoundManager::Instance() : nullptr;
}

}  // namespace

// The bounds are exclusive upper ends in ascending order. With five variants a draw of 0.5 passes
// 0.2 and 0.4 and stops at 0.6, giving index 2; with two variants 0.5 is not below 0.5 and gives
// 1.
int GameSoundManager::VariantForDraw(float r, int variants) {
    // The draw includes both ends, so the last variant also takes r = 1.
    static constexpr float kTwo[] = {0.5f};
    static constexpr float kFive[] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float* bounds = variants == 5 ? kFive : kTwo;
    // There is one bound fewer than variants. A number other than 2 or 5 gets no bounds, so the
    // result is 0, the first variant.
    const int count = variants == 5 ? 4 : (variants == 2 ? 1 : 0);
    for (int i = 0; i < count; ++i)
        if (r < bounds[i]) return i;
    return count;
}

void GameSoundManager::Awake() {
    MonoSingleton<GameSoundManager>::Awake();
    InstallHooks();
    // The flags reach the sources that SoundList holds at this moment; one added later keeps its
    // own flag until the next mute call.
    ApplyStoredMuteFlags();
}

void GameSoundManager::WipeFields() { FieldWipe::All(SoundList); }

// Null covers both an id beyond the list and an entry without a source, so callers test the result
// before using it.
eng::AudioSource* GameSoundManager::GetAudioSourceByType(SoundType type) const {
    const int index = static_cast<int>(type);
    if (GameUtility::OutOfRange(index, SoundList)) return nullptr;
    return SoundList[static_cast<size_t>(index)].get();
}

void GameSoundManager::PlaySound(SoundType type, float delay) {
    eng::AudioSource* source = GetAudioSourceByType(type);
    if (!source) return;
    // A replay restarts the id's own source, so one id is never heard twice at once.
    if (source->isPlaying()) source->Stop();
    source->PlayDelayed(delay);
}

void GameSoundManager::StopSound(SoundType type) {
    eng::AudioSource* source = GetAudioSourceByType(type);
    if (source && source->isPlaying()) source->Stop();
}

// The theme number is itself the music's id, so theme 3 plays entry 3. The other music is stopped
// first so that two themes do not overlap.
void GameSoundManager::PlayBgm(int theme, float delay) {
    StopAllBgm();
    PlaySound(static_cast<SoundType>(theme), delay);
}

void GameSoundManager::StopAllBgm() {
    for (int id = 0; id <= kLastBgmSoundType; ++id) StopSound(static_cast<SoundType>(id));
}

void GameSoundManager::SetBgmMute(bool isMute) {
    for (int id = 0; id <= kLastBgmSoundType; ++id)
        if (eng::AudioSource* source = GetAudioSourceByType(static_cast<SoundType>(id))) source->mute = isMute;
}

void GameSoundManager::SetSfxMute(bool isMute) {
    // Runs to the end of the list and not to a fixed last id, so a longer list needs no change
    // here.
    for (int id = kFirstSfx; id < static_cast<int>(SoundList.size()); ++id)
        if (eng::AudioSource* source = GetAudioSourceByType(static_cast<SoundType>(id))) source->mute = isMute;
}

// The draw is made before the source is looked up, so the world's random sequence advances by one
// even when nothing can be played.
void GameSoundManager::PlayRandomVariant(SoundType first, int variants, float delay) {
    const float r = world().random().Value();
    PlaySound(Offset(first, VariantForDraw(r, variants)), delay);
}

void GameSoundManager::PlayRandGoSound(float delay) { PlayRandomVariant(SoundType::VoiceGo1, 2, delay); }
void GameSoundManager::PlayRandYouWinSound(float delay) { PlayRandomVariant(SoundType::VoiceYouWin1, 2, delay); }
void GameSoundManager::PlayRandPlayerYehooSound(float delay) { PlayRandomVariant(SoundType::PlayerYehoo1, 2, delay); }
void GameSoundManager::PlayRandSheepCatchSound(float delay) { PlayRandomVariant(SoundType::SheepCatch1, 5, delay); }
void GameSoundManager::PlayRandPimbleYehooSound(float delay) { PlayRandomVariant(SoundType::PimbleYehoo1, 5, delay); }
void GameSoundManager::PlayRandOuchSound(float delay) { PlayRandomVariant(SoundType::Ouch1, 5, delay); }

void GameSoundManager::PlayTicTokSound(float delay) {
    // Called every frame of the alert window: a running tick must not be restarted.
    eng::AudioSource* source = GetAudioSourceByType(SoundType::TicTok);
    if (source && !source->isPlaying()) PlaySound(SoundType::TicTok, delay);
}

// The unary plus turns each lambda into a plain function pointer, which can capture nothing. Each
// call therefore looks up the current manager, and a hook does not depend on the instance that
// installed it.
void GameSoundManager::InstallHooks() {
    GameDataHooks& hooks = DataHooks();
    InstallHook(hooks.playSound, +[](SoundType type, float delay) {
        if (GameSoundManager* s = CurrentSoundManager()) s->PlaySound(type, delay);
    });
    InstallHook(hooks.setBgmMute, +[](bool isMute) {
        if (GameSoundManager* s = CurrentSoundManager()) s->SetBgmMute(isMute);
    });
    InstallHook(hooks.setSfxMute, +[](bool isMute) {
        if (GameSoundManager* s = CurrentSoundManager()) s->SetSfxMute(isMute);
    });
    lib::SoundHooks& library = lib::Sounds();
    InstallHook(library.play, +[](int soundId, float delay) {
        // The library passes plain numbers, which must follow the numbering of SoundType.
        if (GameSoundManager* s = CurrentSoundManager()) s->PlaySound(static_cast<SoundType>(soundId), delay);
    });
    InstallHook(library.stop, +[](int soundId) {
        if (GameSoundManager* s = CurrentSoundManager()) s->StopSound(static_cast<SoundType>(soundId));
    });
}

void GameSoundManager::ApplyStoredMuteFlags() {
    const GameDataManager* data = GameDataManager::Instance();
    // Without stored data the sources keep the mute flags they already have.
    if (!data) return;
    SetBgmMute(data->IsBgmMute());
    SetSfxMute(data->IsSfxMute());
}
