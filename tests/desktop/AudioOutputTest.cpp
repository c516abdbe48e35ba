// The desktop sound backend following a world's audio sources, heard through SDL's dummy
// audio driver (no sound card needed): a tap on the mixed output tells what was mixed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SoundList.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/World.h"
#include "platform/desktop/audio/AudioOutput.h"
#include "presentation/GameSoundManager.h"
#include "tools/sfx/Synth.h"

namespace fs = std::filesystem;

namespace {

// World time moves only through Step, one sixtieth of a second a call, while the mixer runs in
// real time. Tests therefore call Frame to let a source's timers pass and sleep to let a clip play
// on.
constexpr float kFrame = 1.f / 60.f;
constexpr float kToneAmplitude = 0.5f;

// Both counters are written by Tap on the mixer's thread and read by the test's thread, hence
// atomic.
std::atomic<int> gPeak{0};
std::atomic<int> gMixes{0};

// SDL_mixer calls this with each finished mix. The length is in bytes, so len / 2 counts the
// signed 16-bit samples, all channels together.
void Tap(void*, Uint8* stream, int len) {
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    int peak = 0;
    for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    int seen = gPeak.load();
    // Raises gPeak to this buffer's peak without a lock. A failed exchange reloads seen, so a
    // reset to 0 by Heard in between just leads to another try.
    while (peak > seen && !gPeak.compare_exchange_weak(seen, peak)) {
    }
    // Counted after the peak is stored, so a mix that Heard sees counted has its peak in gPeak
    // already.
    ++gMixes;
}

// Writes a mono sine as a WAV. The sample count is cut to a whole number, and the long-clip test
// repeats the same cast to predict byte counts.
void WriteTone(const fs::path& file, double seconds, double hz) {
    std::vector<float> samples(static_cast<size_t>(seconds * sfx::kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = kToneAmplitude * static_cast<float>(std::sin(6.283185307 * hz * static_cast<double>(i) / sfx::kRate));
    const std::vector<uint8_t> bytes = sfx::EncodeWav(samples);
    // The stream is a temporary: it closes at the end of this statement, so the file is complete
    // before a backend opens the folder.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Polls for up to about 5 seconds (500 waits of 10 ms). The last Ready() call decides, so a
// timeout returns false.
bool WaitReady(const eng::desktop::AudioOutput& out) {
    for (int i = 0; i < 500 && !out.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return out.Ready();
}

// Clips of the test's own, in a folder of its own.
struct AudioFixture : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("stairhop_audio_" + std::to_string(getpid()));
    // Each name is the stem of a WAV file in dir. No file is ever written for "absent", and
    // "broken" gets its unreadable one only in the test that needs it. Sources hold the addresses
    // of these clips, so they are declared before the world and outlive it.
    eng::AudioClip tone{"tone", 1.f}, blip{"blip", 0.15f}, hum{"hum", 0.5f}, absent{"absent", 0.5f},
        broken{"broken", 0.5f};
    eng::World world;
    eng::desktop::AudioOutput out;

    void SetUp() override {
        fs::create_directories(dir);
        WriteTone(dir / "tone.wav", 1.0, 440);
        WriteTone(dir / "blip.wav", 0.15, 880);
        WriteTone(dir / "hum.wav", 0.5, 220);
        // Both variables have to be set before Open: SDL picks its driver when audio starts, and
        // the folder must be the test's own by then.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("STAIRHOP_SOUND_DIR", dir.c_str(), 1);
        std::string why;
        ASSERT_TRUE(out.Open(&why)) << why;
        ASSERT_TRUE(WaitReady(out));
        Mix_SetPostMix(Tap, nullptr);
    }
    void TearDown() override {
        // The tap goes first, so no mix reaches it while the device closes. This also runs when an
        // ASSERT in SetUp failed, so Close has to cope with a backend that did not open.
        Mix_SetPostMix(nullptr, nullptr);
        out.Close();
        unsetenv("STAIRHOP_SOUND_DIR");
        fs::remove_all(dir);
    }

    eng::AudioSource* Source(const eng::AudioClip& clip, bool loop = false) {
        auto* s = world.CreateGameObject(clip.name)->AddComponent<eng::AudioSource>();
        s->clip = &clip;
        s->loop = loop;
        return s;
    }
    // One frame of the game: the world steps, then the backend follows it.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Step(kFrame);
            out.Sync(world);
        }
    }
    // The loudest sample mixed in the next `ms` milliseconds of real time.
    int Heard(int ms = 80) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // what was queued before
        gPeak = 0;
        // Taken after the wait and the reset, so only mixes inside the measured window count.
        const int mixes = gMixes;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // A stalled mixer would also give a peak of 0 and let every silence check pass, so at
        // least one mix must have run.
        EXPECT_GT(gMixes - mixes, 0) << "the mixer did not run";
        return gPeak;
    }
    // The threshold for "heard": 90% of the peak one full-volume tone reaches, 0.5 * 0.9 = 0.45 of
    // full scale times the master gain. The slack covers samples that miss the crest of the sine.
    static int Loud() { return static_cast<int>(kToneAmplitude * eng::desktop::AudioOutput::kMasterGain * 32767 * 0.9f); }
};

}  // namespace

TEST_F(AudioFixture, PlayIsHeardWithHeadroomAndStopFallsSilent) {
    // Looping, so the silence after Stop cannot be the half-second clip simply ending.
    eng::AudioSource* s = Source(hum, true);
    Frame();
    EXPECT_EQ(Heard(), 0) << "nothing plays yet";

    s->Play();
    Frame();
    const int peak = Heard();
    EXPECT_GT(peak, Loud());
    EXPECT_LE(peak, static_cast<int>(kToneAmplitude * eng::desktop::AudioOutput::kMasterGain * 32767 * 1.05f))
        << "every source sits under the master gain";

    s->Stop();
    Frame();
    EXPECT_EQ(Heard(), 0);
}

TEST_F(AudioFixture, MuteAndVolumeFollowTheSourceWhileItKeepsRunning) {
    eng::AudioSource* s = Source(hum, true);
    s->Play();
    Frame();
    const int full = Heard();
    ASSERT_GT(full, Loud());

    s->volume = 0.25f;
    Frame();
    // Dividing by the full-volume peak cancels the master gain and the tone's amplitude, leaving
    // the source's own volume.
    EXPECT_NEAR(static_cast<double>(Heard()) / full, 0.25, 0.03);

    s->mute = true;
    Frame();
    EXPECT_EQ(Heard(), 0);
    EXPECT_TRUE(s->isPlaying());
    s->mute = false;
    s->volume = 1.f;
    Frame();
    EXPECT_GT(Heard(), Loud()) << "heard again once unmuted";
}

TEST_F(AudioFixture, DelayedStartIsHeardOnlyOnceTheWorldHasWaitedItOut) {
    eng::AudioSource* s = Source(tone);
    s->PlayDelayed(0.5f);
    // Three frames are 0.05 s of world time. The real time slept in Heard does not count towards
    // the delay; the 30 frames after it bring the total to 0.55 s, just past 0.5.
    Frame(3);
    EXPECT_EQ(Heard(), 0) << "still waiting";
    Frame(30);
    EXPECT_GT(Heard(), Loud());
}

TEST_F(AudioFixture, OneShotsEndByThemselvesAndLoopsKeepGoing) {
    eng::AudioSource* once = Source(blip);
    once->Play();
    Frame();
    EXPECT_GT(Heard(), Loud());
    // With the 100 ms already spent in Heard, about 300 ms have passed, twice the clip's length.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Heard(), 0) << "a 0.15 s clip is over";

    eng::AudioSource* loop = Source(blip, true);
    loop->Play();
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(Heard(), Loud()) << "a looping clip plays past its end";
}

TEST_F(AudioFixture, RestartsUseAtMostTwoVoicesAndPauseHoldsEverything) {
    eng::AudioSource* s = Source(tone);
    // The frames follow each other without sleeping, so earlier voices have hardly any real time
    // to fade. The limit of two holds only if a restart gets rid of a voice still fading from the
    // one before.
    for (int i = 0; i < 10; ++i) {
        s->Play();
        Frame();
        EXPECT_LE(Mix_Playing(-1), 2) << "restart " << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(Mix_Playing(-1), 1) << "the previous voice has faded out";

    out.SetPaused(true);
    Frame();
    EXPECT_EQ(Heard(), 0);
    eng::AudioSource* late = Source(hum, true);
    late->Play();
    Frame();
    EXPECT_EQ(Heard(), 0) << "a sound started while paused waits too";
    // No Frame follows, so resuming alone must bring the sound back, without another Sync.
    out.SetPaused(false);
    EXPECT_GT(Heard(), Loud());
}

TEST_F(AudioFixture, WhenVoicesRunShortTheLessImportantGiveWay) {
    constexpr int kVoices = eng::desktop::AudioOutput::kVoices;
    // Fills every voice with the same clip at the default priority, so any further sound has to
    // compete for one.
    for (int i = 0; i < kVoices; ++i) Source(hum, true)->Play();
    Frame();
    ASSERT_EQ(Mix_Playing(-1), kVoices);
    auto voicesOf = [](Uint32 bytes) {
        int n = 0;
        // Clips are told apart by the byte length of the chunk on each channel, which works
        // because hum, tone and blip differ in length.
        for (int ch = 0; ch < kVoices; ++ch) n += Mix_Playing(ch) && Mix_GetChunk(ch) && Mix_GetChunk(ch)->alen == bytes;
        return n;
    };
    // Channel 0 still holds a hum of 0.5 s: the 1 s tone has twice its bytes, and the 0.15 s blip
    // 3/10 of them.
    const Uint32 toneBytes = Mix_GetChunk(0)->alen * 2;  // twice as long as the hum
    const Uint32 blipBytes = Mix_GetChunk(0)->alen * 3 / 10;

    eng::AudioSource* music = Source(tone, true);
    // A lower number matters more: 0 here beats the hums' default, and 200 below loses to it.
    music->priority = 0;
    music->Play();
    eng::AudioSource* minor = Source(blip);
    minor->priority = 200;
    minor->Play();
    Frame();
    EXPECT_EQ(voicesOf(toneBytes), 1) << "the important sound takes a busy voice";
    EXPECT_EQ(voicesOf(blipBytes), 0) << "a less important one is dropped";
    EXPECT_EQ(Mix_Playing(-1), kVoices);
}

TEST_F(AudioFixture, ADestroyedSourceFallsSilent) {
    eng::AudioSource* s = Source(hum, true);
    s->Play();
    Frame();
    ASSERT_GT(Heard(), Loud());
    // Stop is not called: Sync has to notice by itself that the source is gone and silence its
    // voice.
    world.Destroy(s->gameObject());
    Frame();
    EXPECT_EQ(Heard(), 0);
}

// Memory: clips are held in their files' own format, and a long one (a music loop) only
// while something plays it or waits to.
TEST_F(AudioFixture, LongClipsAreReadWhenPlayedAndLetGoWhenNothingPlaysThem) {
    const auto samples = [](double seconds) { return static_cast<size_t>(seconds * sfx::kRate); };
    // That is 1.65 s of samples at two bytes each. The clips without a file add nothing.
    EXPECT_EQ(out.DecodedBytes(), (samples(1.0) + samples(0.15) + samples(0.5)) * 2)
        << "one 16-bit channel, as stored: no wider copy for the device";

    Mix_SetPostMix(nullptr, nullptr);
    out.Close();
    WriteTone(dir / "song.wav", 12.0, 330);
    // Checks the premise: the file must exceed the limit, or the song would be read at opening
    // like the short clips.
    ASSERT_GT(fs::file_size(dir / "song.wav"), eng::desktop::AudioOutput::kReadWhenPlayedBytes);
    std::string why;
    ASSERT_TRUE(out.Open(&why)) << why;
    ASSERT_TRUE(WaitReady(out));
    Mix_SetPostMix(Tap, nullptr);
    const size_t shortClips = out.DecodedBytes();
    const size_t song = samples(12.0) * 2;

    eng::AudioClip songClip{"song", 12.f};
    eng::AudioSource* s = Source(songClip, true);
    // The second round shows that a song let go can be read and played again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(out.DecodedBytes(), shortClips) << "round " << round << ": the song is not held before it plays";
        s->Play();
        int peak = 0;
        // The song is read in the background, so its start is polled: each try takes about 40 ms,
        // up to 4 s in all. Every try needs a Frame, since it is Sync that can start the voice
        // once the data is there.
        for (int i = 0; i < 100 && peak <= Loud(); ++i) {
            Frame();
            peak = Heard(20);
        }
        EXPECT_GT(peak, Loud()) << "round " << round << ": the song is heard once read";
        EXPECT_EQ(out.DecodedBytes(), shortClips + song);
        s->Stop();
        Frame();
        // Used as a wait of 60 ms. The Frame after it lets Sync see the finished voice and release
        // the song.
        Heard(40);  // its short fade-out
        Frame();
        EXPECT_EQ(Heard(), 0);
    }
    EXPECT_EQ(out.DecodedBytes(), shortClips) << "nothing plays the song: it is let go";
}

TEST_F(AudioFixture, AClipWithoutAReadableFileIsLoggedOnceAndStaysSilent) {
    std::vector<std::string> lines;
    eng::Log::Capture(&lines);
    eng::AudioSource* missing = Source(absent);
    for (int i = 0; i < 3; ++i) {
        missing->Play();
        Frame();
    }
    EXPECT_EQ(Heard(), 0);
    eng::AudioSource* other = Source(absent);  // a second source of the same clip
    other->Play();
    Frame();
    // Capture ends before the first ASSERT, so an early return cannot leave the log writing to a
    // vector that is gone.
    eng::Log::Capture(nullptr);
    // Four plays from two sources give one line, so the report is kept per clip, not per source or
    // play. It is an ASSERT because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"absent\""), std::string::npos) << lines[0];

    // A file that is there but cannot be read: the loader says so (on its own thread).
    out.Close();
    // Written while the backend is closed, so the next Open is the one that meets it.
    std::ofstream(dir / "broken.wav") << "RIFF, but not really";
    std::string why;
    ASSERT_TRUE(out.Open(&why)) << why;
    ASSERT_TRUE(WaitReady(out));
    Mix_SetPostMix(Tap, nullptr);
    eng::AudioSource* unreadable = Source(broken, true);
    unreadable->Play();
    Frame(3);
    EXPECT_EQ(Heard(), 0);
    unreadable->Stop();
    Frame();

    Source(tone)->Play();
    Frame();
    EXPECT_GT(Heard(), Loud()) << "the other sounds still play";
}

TEST(AudioOutput, ASoundAskedForBeforeItsFileIsReadStartsOnceItIs) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("STAIRHOP_SOUND_DIR");
    eng::World world;
    GameSoundManager* sound = BuildSoundManager(world);
    eng::desktop::AudioOutput out;
    std::string why;
    ASSERT_TRUE(out.Open(&why)) << why;
    // Asked for right after Open, with no WaitReady, so the request may come before the clip is
    // read and has to be kept until then.
    sound->PlayBgm(0);  // the longest files are read last
    for (int i = 0; i < 300 && Mix_Playing(-1) == 0; ++i) {
        world.Step(kFrame);
        out.Sync(world);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Mix_Playing(-1), 1);
    out.Close();
}

TEST(AudioOutput, NoDeviceIsAOneLineReasonNotAFailure) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::desktop::AudioOutput out;
    std::string why;
    EXPECT_FALSE(out.Open(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    eng::World world;
    // The calls from here to Close only have to return: a game without sound runs the same code as
    // one with it.
    world.CreateGameObject()->AddComponent<eng::AudioSource>()->Play();
    out.Sync(world);  // silent play goes on
    out.SetPaused(true);
    out.Close();
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(AudioOutput, EverySoundOfTheGameFindsItsClip) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("STAIRHOP_SOUND_DIR");
    // With the variable unset, the folder falls back to the compile-time macro of the same name.
    EXPECT_EQ(eng::desktop::AudioOutput::SoundDir(), STAIRHOP_SOUND_DIR);
    eng::World world;
    GameSoundManager* sound = BuildSoundManager(world);
    std::vector<std::string> lines;
    eng::Log::Capture(&lines);
    eng::desktop::AudioOutput out;
    std::string why;
    ASSERT_TRUE(out.Open(&why)) << why;
    ASSERT_TRUE(WaitReady(out));
    for (int id = 0; id < kSoundTypeCount; ++id) sound->PlaySound(static_cast<SoundType>(id));
    world.Step(kFrame);
    out.Sync(world);
    eng::Log::Capture(nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_GT(Mix_Playing(-1), 0);
    out.Close();
}

// The loop flag is followed while the clip plays, not only at its next start.
TEST_F(AudioFixture, ALoopFlagChangedWhilePlayingTakesEffectAtOnce) {
    // Off during a pass: that pass is heard to its end, then nothing more.
    eng::AudioSource* looping = Source(hum, true);
    looping->Play();
    Frame();
    // The clip lasts 0.5 s, so 600 ms is about 0.1 s into the second pass, which ends near 1000
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // into the second pass
    looping->loop = false;
    Frame();
    EXPECT_GT(Heard(80), Loud()) << "the pass now playing is not cut short";
    // Measuring took until about 700 ms; this wait leads to 1150 ms, past the end of the second
    // pass and inside where a third would be.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_EQ(Heard(), 0) << "no pass after the one playing when the loop was switched off";
    Frame();
    EXPECT_EQ(Mix_Playing(-1), 0) << "its voice is free again";
    looping->Stop();
    Frame();

    // On during a one-shot: it plays on past its end.
    eng::AudioSource* once = Source(blip);
    once->Play();
    Frame();
    // Set one frame after the start, long before the 0.15 s are over, so the change meets a voice
    // already playing as a one-shot.
    once->loop = true;
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_GT(Heard(), Loud()) << "a 0.15 s clip made to loop is still heard";
}
