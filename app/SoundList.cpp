/*
 * Turns one compile-time table of clip names and lengths into a bank of audio sources and hands it
 * to a new GameSoundManager. The sound id is the index throughout: into the table, into the clip
 * array made from it on first use, and into the manager's source list. A clip's name also decides
 * whether an effect loops. The sources are complete before the manager component is added.
 */
#include "app/SoundList.h"

#include <array>
#include <string_view>

#include "presentation/GameSoundManager.h"

namespace {

// The name serves three times: for the clip, for the child object and for the loop test. Adding or
// dropping a final "Loop" therefore changes playback: "CoinLoop" repeats, "ElectricOnce" does not.
struct SoundEntry {
    const char* name;
    float length;  // seconds
};

// In id order. Each tune is a whole number of bars that loops seamlessly (the clips are
// rendered at these lengths); the ticking clip covers the whole ten-second alert window so
// it is started once per window.
constexpr std::array<SoundEntry, kSoundTypeCount> kSounds{{
    {"BgmLobby", 19.2f},
    {"BgmInGame_Theme1", 16.f},
    {"BgmInGame_Theme2", 20.f},
    {"BgmInGame_Theme3", 16.f},
    {"BgmInGame_Theme4", 15.f},
    {"BgmInGame_Theme5", 19.2f},
    {"BgmInGame_Theme6", 18.f},
    {"BgmInGame_Theme7", 20.f},
    {"Click", 0.12f},
    {"CoinLoop", 0.8f},
    {"InGameGainCoin", 0.35f},
    {"PurchaseCharacter", 1.2f},
    {"LeakGold", 0.5f},
    {"CoinGain1", 1.4f},
    {"CoinGain2", 1.8f},
    {"CoinReward1", 1.1f},
    {"CoinReward2", 1.6f},
    {"AlreadyMaxBuff", 0.6f},
    {"UpgradeBuff", 0.9f},
    {"ElectricLoop", 3.f},
    {"ElectricOnce", 1.3f},
    {"FreezeIn", 0.9f},
    {"FreezeOut", 0.7f},
    {"PlayerExplosion", 1.5f},
    {"PlayerFalling", 1.8f},
    {"PlayerKnockback", 0.5f},
    {"PlayerYehoo1", 0.9f},
    {"PlayerYehoo2", 1.f},
    {"SheepCatch1", 0.6f},
    {"SheepCatch2", 0.55f},
    {"SheepCatch3", 0.65f},
    {"SheepCatch4", 0.7f},
    {"SheepCatch5", 0.6f},
    {"PimbleYehoo1", 0.8f},
    {"PimbleYehoo2", 0.85f},
    {"PimbleYehoo3", 0.75f},
    {"PimbleYehoo4", 0.9f},
    {"PimbleYehoo5", 0.8f},
    {"Ouch1", 0.45f},
    {"Ouch2", 0.5f},
    {"Ouch3", 0.4f},
    {"Ouch4", 0.55f},
    {"Ouch5", 0.5f},
    {"TicTok", 10.f},
    {"JumpPlayer", 0.25f},
    {"JumpEnemy", 0.25f},
    {"JumpSheep", 0.22f},
    {"VoiceExcellent", 1.2f},
    {"VoiceGo1", 0.8f},
    {"VoiceGo2", 0.9f},
    {"VoiceLoser", 1.f},
    {"VoiceOhNo", 1.f},
    {"VoiceThanks", 1.1f},
    {"VoiceTryAgain", 1.3f},
    {"VoiceYouAreTheWinner", 1.9f},
    {"VoiceYouWin1", 1.1f},
    {"VoiceYouWin2", 1.2f},
    {"RouletteLoop", 1.f},
    {"RouletteImpact", 0.6f},
    {"AudienceBhoos", 2.5f},
    {"AudienceHahaha", 2.2f},
    {"ResultFirework", 3.f},
    {"LuckyBox", 2.f},
}};

// Guards the table lookups against values cast from elsewhere; going through int makes negative
// values fail too.
bool IsId(SoundType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kSoundTypeCount;
}

// Built on the first call and kept until the program ends, because the audio sources hold pointers
// to its elements.
const std::array<eng::AudioClip, kSoundTypeCount>& Clips() {
    static const std::array<eng::AudioClip, kSoundTypeCount> clips = [] {
        std::array<eng::AudioClip, kSoundTypeCount> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = eng::AudioClip{kSounds[i].name, kSounds[i].length};
        return out;
    }();
    return clips;
}

}  // namespace

const char* SoundTypeName(SoundType type) { return IsId(type) ? kSounds[static_cast<size_t>(type)].name : ""; }

const eng::AudioClip* SoundClip(SoundType type) {
    return IsId(type) ? &Clips()[static_cast<size_t>(type)] : nullptr;
}

bool SoundLoops(SoundType type) {
    if (!IsId(type)) return false;
    // The music ids come first, so one comparison covers them whatever they are called: "BgmLobby"
    // loops without the ending.
    if (static_cast<int>(type) <= kLastBgmSoundType) return true;
    const std::string_view name = SoundTypeName(type);
    // The size test must come first: for a shorter name the subtraction would wrap around and
    // substr would throw.
    return name.size() >= 4 && name.substr(name.size() - 4) == "Loop";
}

GameSoundManager* BuildSoundManager(eng::World& world, eng::Transform* parent) {
    eng::GameObject* root = nullptr;
    {
        eng::World::ConstructionScope scope(world);
        root = world.CreateGameObject("GameSoundManager", parent);
        std::vector<eng::Ref<eng::AudioSource>> sources;
        sources.reserve(kSoundTypeCount);
        for (int i = 0; i < kSoundTypeCount; ++i) {
            const auto type = static_cast<SoundType>(i);
            eng::GameObject* child = world.CreateGameObject(SoundTypeName(type), root->transform());
            auto* source = child->AddComponent<eng::AudioSource>();
            source->clip = SoundClip(type);
            source->loop = SoundLoops(type);
            // Clips are levelled alike; music sits under the effects and never loses its voice.
            const bool music = i <= kLastBgmSoundType;
            // For example, "BgmLobby" gets volume 0.6 and priority 0, "CoinLoop" 0.75 and 128,
            // "Click" 1 and 128.
            source->volume = music ? 0.6f : source->loop ? 0.75f : 1.f;
            source->priority = music ? 0 : 128;
            sources.emplace_back(source);
        }
        // A source's place in the list is its id, so the loop above must add exactly one source
        // per id, in order.
        root->AddComponent<GameSoundManager>()->SoundList = std::move(sources);
    }
    return root->GetComponent<GameSoundManager>();
}
