/*
 * Drives a sound player whose list holds one audio source per SoundType id, with ids 0 to 7 as
 * music and the rest as effects. Tests call the player, advance the world's clock and read back
 * the sources: playing includes a start that is still waiting for its delay, while audible also
 * needs the delay to be over and the source unmuted. Later tests come in from the data side, where
 * a table of hooks and the stored mute flags lead to the same sources, and end with hooks called
 * when no player exists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/SoundList.h"
#include "data/GameDataHooks.h"
#include "data/GameDataManager.h"
#include "library/VexorTweenNumberText.h"
#include "presentation/GameSoundManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// Gives null for an id without a source; the SoundWorld tests dereference the result directly
// because the full bank has an entry for each id they use.
eng::AudioSource* Src(GameSoundManager* sm, SoundType t) { return sm->GetAudioSourceByType(t); }

// A sound player over the full bank, as the scene builds it.
struct SoundWorld : ::testing::Test {
    eng::World world;
    GameSoundManager* sm = BuildSoundManager(world);
};

// A bank of `count` sources (ids 0 .. count-1), each a three-second clip.
GameSoundManager* ShortBank(eng::World& world, int count, std::vector<eng::AudioClip>& clips) {
    // The sources keep pointers into the caller's vector, so it is sized before the first address
    // is taken and must not grow while they are in use.
    clips.assign(static_cast<size_t>(count), eng::AudioClip{"clip", 3.f});
    eng::World::ConstructionScope scope(world);
    eng::GameObject* root = world.CreateGameObject("Sounds");
    auto* sm = root->AddComponent<GameSoundManager>();
    for (int i = 0; i < count; ++i) {
        auto* src = world.CreateGameObject("s" + std::to_string(i), root->transform())->AddComponent<eng::AudioSource>();
        src->clip = &clips[static_cast<size_t>(i)];
        sm->SoundList.emplace_back(src);
    }
    return sm;
}

TEST_F(SoundWorld, BankHasOneNamedSourcePerIdAndOnlyMusicAndLoopIdsLoop) {
    ASSERT_NE(sm, nullptr);
    ASSERT_EQ(sm->SoundList.size(), static_cast<size_t>(kSoundTypeCount));
    EXPECT_EQ(GameSoundManager::Instance(), sm);
    for (int i = 0; i < kSoundTypeCount; ++i) {
        const auto t = static_cast<SoundType>(i);
        eng::AudioSource* src = Src(sm, t);
        ASSERT_NE(src, nullptr) << i;
        ASSERT_NE(src->clip, nullptr) << i;
        EXPECT_EQ(src->gameObject()->name(), SoundTypeName(t));
        EXPECT_EQ(src->clip->name, SoundTypeName(t));
        EXPECT_GT(src->clip->length, 0.f) << SoundTypeName(t);
        const std::string name = SoundTypeName(t);
        // The expected looping is worked out from id and name: music loops, and of the effects
        // only those whose name ends in "Loop".
        const bool expectLoop = i <= 7 || name.ends_with("Loop");
        EXPECT_EQ(src->loop, expectLoop) << name;
    }
    EXPECT_TRUE(Src(sm, SoundType::CoinLoop)->loop);
    EXPECT_TRUE(Src(sm, SoundType::ElectricLoop)->loop);
    EXPECT_TRUE(Src(sm, SoundType::RouletteLoop)->loop);
    EXPECT_FALSE(Src(sm, SoundType::TicTok)->loop);
    EXPECT_STREQ(SoundTypeName(static_cast<SoundType>(63)), "");
    EXPECT_EQ(SoundClip(static_cast<SoundType>(-1)), nullptr);
}

TEST_F(SoundWorld, HeadlessPlaybackEndsAfterTheClipUnlessItLoops) {
    sm->PlaySound(SoundType::Click);
    sm->PlaySound(SoundType::CoinLoop);
    world.RunFor(2.f, kFrame);
    EXPECT_FALSE(Src(sm, SoundType::Click)->isPlaying());
    EXPECT_TRUE(Src(sm, SoundType::CoinLoop)->isPlaying());
}

TEST_F(SoundWorld, ReplayRestartsTheSameSourceFromTheStart) {
    eng::AudioSource* click = Src(sm, SoundType::Click);
    sm->PlaySound(SoundType::Click);
    // Moves the playback time above zero, so the check for exactly zero below can only pass
    // through a real restart.
    world.RunFrames(3, kFrame);
    const float before = click->playbackTime();
    ASSERT_GT(before, 0.f);
    sm->PlaySound(SoundType::Click);
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(click->playbackTime(), 0.f);
    EXPECT_EQ(click->playCount(), 2);

    // A pending delayed start is replaced by the new one.
    sm->PlaySound(SoundType::VoiceThanks, 1.4f);
    sm->PlaySound(SoundType::VoiceThanks, 0.2f);
    // At 0.3 s the second delay of 0.2 s has passed while the first of 1.4 s would still be
    // running, so being audible means the earlier start was dropped.
    world.RunFor(0.3f, kFrame);
    EXPECT_TRUE(Src(sm, SoundType::VoiceThanks)->audible());
}

TEST_F(SoundWorld, PlayBgmStopsEveryOtherMusicAndHonoursTheDelay) {
    sm->PlayBgm(0);
    world.Step(kFrame);
    EXPECT_TRUE(Src(sm, SoundType::BgmLobby)->audible());

    sm->PlaySound(SoundType::BgmInGame_Theme5);  // a stray second music is stopped too
    sm->PlayBgm(3);
    EXPECT_FALSE(Src(sm, SoundType::BgmLobby)->isPlaying());
    EXPECT_FALSE(Src(sm, SoundType::BgmInGame_Theme5)->isPlaying());
    EXPECT_TRUE(Src(sm, SoundType::BgmInGame_Theme3)->isPlaying());

    sm->PlaySound(SoundType::Click);
    // The running theme stops at once even though the lobby music waits two seconds, leaving a
    // silent gap. The runs of 1.9 s and 0.2 s test both sides of that delay.
    sm->PlayBgm(0, 2.f);
    EXPECT_FALSE(Src(sm, SoundType::BgmInGame_Theme3)->isPlaying());
    EXPECT_TRUE(Src(sm, SoundType::Click)->isPlaying()) << "effects are not music";
    world.RunFor(1.9f, kFrame);
    EXPECT_FALSE(Src(sm, SoundType::BgmLobby)->audible());
    world.RunFor(0.2f, kFrame);
    EXPECT_TRUE(Src(sm, SoundType::BgmLobby)->audible());

    sm->StopAllBgm();
    for (int i = 0; i <= 7; ++i) EXPECT_FALSE(Src(sm, static_cast<SoundType>(i))->isPlaying()) << i;
}

TEST_F(SoundWorld, MuteSilencesWithoutStoppingAndKeepsMusicAndEffectsApart) {
    sm->PlayBgm(0);
    sm->PlaySound(SoundType::ElectricLoop);
    world.RunFor(0.5f, kFrame);
    eng::AudioSource* crackle = Src(sm, SoundType::ElectricLoop);
    const float runningAt = crackle->playbackTime();

    sm->SetSfxMute(true);
    sm->PlaySound(SoundType::InGameGainCoin);
    world.Step(kFrame);
    EXPECT_TRUE(Src(sm, SoundType::InGameGainCoin)->isPlaying());
    EXPECT_FALSE(Src(sm, SoundType::InGameGainCoin)->audible());
    EXPECT_TRUE(crackle->isPlaying());
    EXPECT_FALSE(crackle->audible());
    EXPECT_GT(crackle->playbackTime(), runningAt) << "a muted piece keeps running";
    EXPECT_TRUE(Src(sm, SoundType::BgmLobby)->audible()) << "music is unaffected";
    EXPECT_TRUE(Src(sm, SoundType::LuckyBox)->mute) << "the last id is an effect";
    EXPECT_FALSE(Src(sm, SoundType::BgmInGame_Theme7)->mute);

    sm->SetSfxMute(false);
    EXPECT_TRUE(Src(sm, SoundType::InGameGainCoin)->audible());
    EXPECT_TRUE(crackle->audible());

    sm->SetBgmMute(true);
    EXPECT_FALSE(Src(sm, SoundType::BgmLobby)->audible());
    EXPECT_TRUE(Src(sm, SoundType::BgmLobby)->isPlaying());
    EXPECT_FALSE(Src(sm, SoundType::Click)->mute);
}

TEST_F(SoundWorld, TicTokCalledEveryFrameStartsOnceAndNeverRestartsWhilePlaying) {
    eng::AudioSource* tick = Src(sm, SoundType::TicTok);
    // 120 frames at 60 a second make two seconds. A restart on each call would hold the playback
    // time near zero instead of letting it reach 2.
    for (int i = 0; i < 120; ++i) {
        sm->PlayTicTokSound();
        world.Step(kFrame);
    }
    EXPECT_EQ(tick->playCount(), 1);
    EXPECT_NEAR(tick->playbackTime(), 2.f, 0.05f);

    // Once the clip has ended the next call starts it again.
    world.RunFor(tick->clip->length, kFrame);
    ASSERT_FALSE(tick->isPlaying());
    sm->PlayTicTokSound();
    EXPECT_EQ(tick->playCount(), 2);
}

// The range from 0 to 1 is cut into equal parts, and a boundary belongs to the part above it: with
// five variants 0.3999 gives 1 and 0.4 gives 2. A draw of exactly 1 has no part above it and stays
// in the last one, variant 4.
TEST(SoundVariants, DrawBoundariesPickTheVariantOfTheirUpperRange) {
    struct Case {
        float r;
        int variants;
        int expected;
    };
    const Case cases[] = {
        {0.f, 2, 0},   {0.4999f, 2, 0}, {0.5f, 2, 1},   {1.f, 2, 1},     {0.f, 5, 0},
        {0.1999f, 5, 0}, {0.2f, 5, 1},  {0.3999f, 5, 1}, {0.4f, 5, 2},   {0.5999f, 5, 2},
        {0.6f, 5, 3},  {0.7999f, 5, 3}, {0.8f, 5, 4},   {1.f, 5, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSoundManager::VariantForDraw(c.r, c.variants), c.expected) << c.r << " of " << c.variants;
}

TEST_F(SoundWorld, RandomHelpersPlayTheVariantOfTheWorldsNextDraw) {
    struct Helper {
        const char* name;
        void (*play)(GameSoundManager*, float);
        // Variants occupy consecutive ids from here: variant 2 of SheepCatch is the id of
        // SheepCatch1 plus 2.
        SoundType first;
        int variants;
    };
    const Helper helpers[] = {
        {"Go", [](GameSoundManager* m, float d) { m->PlayRandGoSound(d); }, SoundType::VoiceGo1, 2},
        {"YouWin", [](GameSoundManager* m, float d) { m->PlayRandYouWinSound(d); }, SoundType::VoiceYouWin1, 2},
        {"PlayerYehoo", [](GameSoundManager* m, float d) { m->PlayRandPlayerYehooSound(d); }, SoundType::PlayerYehoo1, 2},
        {"SheepCatch", [](GameSoundManager* m, float d) { m->PlayRandSheepCatchSound(d); }, SoundType::SheepCatch1, 5},
        {"PimbleYehoo", [](GameSoundManager* m, float d) { m->PlayRandPimbleYehooSound(d); }, SoundType::PimbleYehoo1, 5},
        {"Ouch", [](GameSoundManager* m, float d) { m->PlayRandOuchSound(d); }, SoundType::Ouch1, 5},
    };
    for (const Helper& h : helpers) {
        std::vector<int> seen(static_cast<size_t>(h.variants), 0);
        for (int round = 0; round < 40; ++round) {
            // Drawing from a copy reveals the next value without using it up, so the helper then
            // draws the same one. A helper that took an extra draw first would pick by a different
            // value.
            eng::Random peek = world.random();
            const int expected = GameSoundManager::VariantForDraw(peek.Value(), h.variants);
            std::vector<int> before;
            for (int v = 0; v < h.variants; ++v)
                before.push_back(Src(sm, static_cast<SoundType>(static_cast<int>(h.first) + v))->playCount());
            h.play(sm, 0.25f);
            for (int v = 0; v < h.variants; ++v) {
                eng::AudioSource* src = Src(sm, static_cast<SoundType>(static_cast<int>(h.first) + v));
                // Counts grow over the forty rounds, so only the difference matters: one for the
                // drawn variant, zero for its siblings.
                EXPECT_EQ(src->playCount() - before[static_cast<size_t>(v)], v == expected ? 1 : 0)
                    << h.name << " round " << round << " variant " << v;
            }
            ++seen[static_cast<size_t>(expected)];
            EXPECT_FALSE(Src(sm, static_cast<SoundType>(static_cast<int>(h.first) + expected))->audible())
                << "the delay is passed on";
        }
        for (int v = 0; v < h.variants; ++v) EXPECT_GT(seen[static_cast<size_t>(v)], 0) << h.name << " " << v;
    }
}

TEST(SoundShortList, IdsPastTheListAndEmptyEntriesAreSilentAndMuteTouchesOnlyPresentEffects) {
    eng::World world;
    std::vector<eng::AudioClip> clips;
    // Ids 0 to 39 exist, so Ouch3, id 40, is the first one past the end.
    GameSoundManager* sm = ShortBank(world, 40, clips);
    sm->SoundList[10] = nullptr;  // an entry left empty in the scene

    EXPECT_EQ(sm->GetAudioSourceByType(SoundType::Ouch3), nullptr);  // id 40
    EXPECT_EQ(sm->GetAudioSourceByType(static_cast<SoundType>(-1)), nullptr);
    sm->PlaySound(SoundType::Ouch3);
    sm->PlaySound(SoundType::InGameGainCoin);
    sm->PlaySound(SoundType::LuckyBox, 0.5f);
    sm->StopSound(SoundType::LuckyBox);
    sm->StopSound(SoundType::InGameGainCoin);
    sm->PlayTicTokSound();
    sm->PlayBgm(63);
    world.Step(kFrame);
    for (int i = 0; i < 40; ++i) {
        if (i == 10) continue;
        EXPECT_FALSE(sm->SoundList[static_cast<size_t>(i)]->isPlaying()) << i;
    }

    sm->SetSfxMute(true);
    for (int i = 0; i < 40; ++i) {
        if (i == 10) continue;
        // Ids 8 and up are effects; the emptied entry is skipped because the test itself would
        // dereference null there.
        EXPECT_EQ(sm->SoundList[static_cast<size_t>(i)]->mute, i >= 8) << i;
    }
    sm->SetBgmMute(true);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(sm->SoundList[static_cast<size_t>(i)]->mute) << i;
    sm->SetSfxMute(false);
    for (int i = 8; i < 40; ++i) {
        if (i == 10) continue;
        EXPECT_FALSE(sm->SoundList[static_cast<size_t>(i)]->mute) << i;
    }
}

TEST_F(SoundWorld, DataLayerHooksReachTheSoundPlayer) {
    GameDataHooks& hooks = DataHooks();
    // The data layer reaches sounds through these hooks, which must be filled in once the sound
    // player exists; the asserts end the test before a call through an empty one.
    ASSERT_NE(hooks.playSound, nullptr);
    ASSERT_NE(hooks.setBgmMute, nullptr);
    ASSERT_NE(hooks.setSfxMute, nullptr);
    hooks.playSound(SoundType::PurchaseCharacter, 0.f);
    EXPECT_TRUE(Src(sm, SoundType::PurchaseCharacter)->isPlaying());
    hooks.setSfxMute(true);
    EXPECT_TRUE(Src(sm, SoundType::Click)->mute);
    EXPECT_FALSE(Src(sm, SoundType::BgmLobby)->mute);
    hooks.setBgmMute(true);
    EXPECT_TRUE(Src(sm, SoundType::BgmLobby)->mute);
}

// The progress store's stored flags are applied when the sound player is created, and a
// later change of a flag in the store reaches the sources at once.
TEST(SoundWithProgressStore, StoredMuteFlagsApplyAtCreationAndChangesApplyAtOnce) {
    struct Case {
        int bgm;
        int sfx;
        bool absent;
    };
    // Only a stored 1 means muted: in the last case 2 counts as sound on, and so does a missing
    // key in the case before it.
    const Case cases[] = {{1, 0, false}, {0, 1, false}, {1, 1, false}, {0, 0, true}, {2, 2, false}};
    for (const Case& c : cases) {
        eng::World world;
        if (!c.absent) {
            world.prefs().SetInt("s22bgmmute", c.bgm);
            world.prefs().SetInt("s22sfxmute", c.sfx);
        }
        // Order matters: the preferences are written before the store is created, and the store
        // exists before the sound player, which applies the flags as it is built.
        auto* data = world.CreateGameObject("Data")->AddComponent<GameDataManager>();
        GameSoundManager* sm = BuildSoundManager(world);
        const bool bgmMuted = !c.absent && c.bgm == 1;
        const bool sfxMuted = !c.absent && c.sfx == 1;
        EXPECT_EQ(Src(sm, SoundType::BgmLobby)->mute, bgmMuted) << c.bgm;
        EXPECT_EQ(Src(sm, SoundType::BgmInGame_Theme7)->mute, bgmMuted) << c.bgm;
        EXPECT_EQ(Src(sm, SoundType::Click)->mute, sfxMuted) << c.sfx;
        EXPECT_EQ(Src(sm, SoundType::LuckyBox)->mute, sfxMuted) << c.sfx;

        // Flips one flag and checks that the music keeps its state; no frame runs in between, so
        // the setter itself must reach the sources.
        data->SetIsSfxMute(!sfxMuted);
        EXPECT_EQ(Src(sm, SoundType::Click)->mute, !sfxMuted);
        EXPECT_EQ(Src(sm, SoundType::BgmLobby)->mute, bgmMuted);
        data->SetIsBgmMute(!bgmMuted);
        EXPECT_EQ(Src(sm, SoundType::BgmLobby)->mute, !bgmMuted);
    }
}

TEST(SoundWithProgressStore, PurchaseSoundsAndCountingSoundReachTheSoundPlayer) {
    eng::World world;
    auto* data = world.CreateGameObject("Data")->AddComponent<GameDataManager>();
    GameSoundManager* sm = BuildSoundManager(world);
    int locked = 0;
    // Character ids start at 1, so 0 can stand for none found; the loop ends at the first one not
    // owned yet.
    for (int c = 1; c <= data->GetCharacterDataCount() && !locked; ++c)
        if (!data->HasCharacter(c)) locked = c;
    ASSERT_GT(locked, 0) << "the shipped characters include one to buy";
    data->SetGold(100000);
    data->OnPurchaseCharacter(locked);
    EXPECT_TRUE(Src(sm, SoundType::PurchaseCharacter)->audible());
    // The voice is already scheduled but still waits for its delay, which the 1.45 s run below
    // outlasts.
    EXPECT_TRUE(Src(sm, SoundType::VoiceThanks)->isPlaying());
    EXPECT_FALSE(Src(sm, SoundType::VoiceThanks)->audible());
    world.RunFor(1.45f, kFrame);
    EXPECT_TRUE(Src(sm, SoundType::VoiceThanks)->audible());

    auto* counter = world.CreateGameObject("Counter")->AddComponent<VexorTweenNumberText>();
    // Counts from 0 to 50 in half a second. The coin sound loops, so it would go on for ever if
    // nothing stopped it; 0.7 s in, it must have ended.
    counter->TweenValueChange(0, 50, 0.5f, 0.f, nullptr, nullptr, true);
    world.RunFor(0.1f, kFrame);
    EXPECT_TRUE(Src(sm, SoundType::CoinLoop)->isPlaying());
    world.RunFor(0.6f, kFrame);
    EXPECT_FALSE(Src(sm, SoundType::CoinLoop)->isPlaying());
}

TEST(SoundHooks, HooksDoNothingWithoutASoundPlayer) {
    {
        // This world and its sound player are destroyed at the end of the block, but the hooks
        // stay set, so they must cope with a player that is gone.
        eng::World world;
        BuildSoundManager(world);
    }
    GameDataHooks& hooks = DataHooks();
    ASSERT_NE(hooks.playSound, nullptr);
    hooks.playSound(SoundType::Click, 0.f);  // no world at all
    eng::World empty;
    hooks.setSfxMute(true);  // a world without a sound player
    hooks.playSound(SoundType::Click, 0.f);
    SUCCEED();
}

}  // namespace
