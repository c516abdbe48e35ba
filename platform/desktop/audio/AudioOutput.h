#pragma once
// The desktop sound backend: follows the world's audio sources onto SDL_mixer channels.
// The world keeps the truth (playing, delayed start, mute, volume, loop); once per frame,
// after the world has stepped, Sync makes the mixer agree with it. A new play is noticed
// by the source's play count, so a restart within one frame is still heard as a restart.
// A source's loop flag is followed while its clip plays: switched off, the clip ends at
// the end of the pass now playing; switched on, it plays on past its end.
//
// Clips are the files "<clip name>.wav" (or ".ogg") of the sound folder: the environment's
// STAIRHOP_SOUND_DIR when set, else an installed share/stairhop/sound beside the program,
// else the folder the build made. Open lists the folder and a loader thread reads the files,
// shortest first, so neither start-up nor a frame waits on the disk; a sound asked for
// before its file is read starts as soon as it is, if its source still plays. A clip
// without a file is logged once and stays silent.
//
// Memory: the mixer runs in the clips' own format (mono, 16 bits, 44.1 kHz), so a decoded
// WAV clip is as large as its file, whatever the device plays (SDL converts the mixed
// output); an Ogg clip (the browser's) is ten times its file or more. Long clips (the music
// loops), by their decoded length, are read only when a source plays them and let go once
// nothing plays them, so one loop or two are held, not all of them. The loader thread gives
// way to frames.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Mix_Chunk;

namespace eng {
class World;
class AudioSource;
struct AudioClip;
}  // namespace eng

namespace eng::desktop {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput() { Close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False with a one-line reason when there is no audio device; the game then plays silent.
    bool Open(std::string* why);
    // Once per frame after the world steps.
    void Sync(const eng::World& world);
    void SetPaused(bool paused);
    void Close();
    // Whether the loader has read every short clip's file (for tools and tests that need
    // them all at once); long ones are read when asked for.
    bool Ready() const { return loaded_.load(std::memory_order_acquire); }
    // Bytes of decoded clips held now.
    size_t DecodedBytes() const;
    // Clips longer than this many bytes decoded are read when a source first plays them.
    static constexpr uintmax_t kReadWhenPlayedBytes = 1u << 20;

    // Voices the mixer has; each source uses at most one, plus a short fade of its last one.
    static constexpr int kVoices = 32;
    // Every source is scaled by this so that several loud sounds at once do not clip.
    static constexpr float kMasterGain = 0.5f;
    // The folder clips are read from, as Open resolves it.
    static std::string SoundDir();

private:
    struct ClipFile {
        std::string path;
        uintmax_t bytes = 0;  // decoded
        std::atomic<Mix_Chunk*> chunk{nullptr};
        std::atomic<bool> broken{false};  // unreadable: its sounds stay silent
        bool whenPlayed = false;           // long: read when asked for, let go when unused
        std::atomic<bool> asked{false};    // the loader is to read it (set by the main thread)
    };
    struct Slot {
        int32_t id = 0;
        const eng::AudioClip* clip = nullptr;
        int file = -1;  // index into files_, -1 when the clip has none
        int playCount = 0;
        int channel = -1;  // the voice now sounding for the source
        int fading = -1;   // its previous voice, fading out after a restart or stop
        int volume = -1;   // the mixer volume last set on `channel`
        bool pending = false;  // a play was seen whose delayed start has not been reached yet
        uint32_t seen = 0;
    };
    struct Voice {
        int32_t owner = 0;
        int file = -1;
        int priority = 256;
        uint64_t started = 0;
    };
    // What the mixer thread needs to end a clip after its pass: every clip plays as an
    // endless loop, and an effect on its voice silences it from the end of the pass during
    // which the loop flag is off. The mixer thread alone touches `mixed` while the voice plays.
    struct Pass {
        std::atomic<bool> loop{false};
        std::atomic<bool> ended{false};  // silent now; the main thread halts the voice
        uint64_t mixed = 0;              // bytes of the clip mixed so far
        uint32_t length = 0;             // bytes in one pass
    };
    static void EndAfterPass(int channel, void* stream, int len, void* pass);

    Slot& SlotFor(const eng::AudioSource& source, size_t hint);
    int FileFor(const eng::AudioClip* clip);
    void Follow(Slot& slot, const eng::AudioSource& source);
    // False while the clip's file is still being read.
    bool Start(Slot& slot, const eng::AudioSource& source);
    void LoadFiles();
    // Reads one file on the loader thread; false when it cannot be read.
    bool Read(ClipFile& file);
    // Lets go of long clips that no source plays or waits to play.
    void LetGoOfUnused();
    // Short clips first, by size: the order the loader reads them in.
    std::vector<ClipFile*> LoadOrder() const;
    void Release(Slot& slot);
    bool Owns(const Slot& slot, int channel) const;
    // Playing and not yet past its last pass.
    bool Sounding(int channel) const;
    int FreeVoice(int priority);

    bool open_ = false;
    bool paused_ = false;
    bool subsystem_ = false;
    uint32_t frame_ = 0;
    uint64_t starts_ = 0;
    std::string dir_;
    std::vector<std::unique_ptr<ClipFile>> files_;
    std::unordered_map<std::string, int> fileIndex_;  // clip name -> files_
    std::thread loader_;
    std::atomic<bool> stopLoading_{false};
    std::atomic<bool> loaded_{false};
    std::mutex askMutex_;
    std::condition_variable asked_;
    bool anyAsked_ = false;  // under askMutex_
    // Without threads (a browser page): the clips still to read, one per frame.
    std::vector<ClipFile*> loadOrder_;
    size_t nextLoad_ = 0;
    std::unordered_set<std::string> missing_;  // clip names already logged
    std::vector<Slot> slots_;
    Voice voices_[kVoices];
    Pass passes_[kVoices];
};

}  // namespace eng::desktop
