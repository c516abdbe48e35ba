#include "platform/desktop/audio/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/World.h"
#include "platform/desktop/FrameGaps.h"
#include "platform/desktop/WorkerPriority.h"
#include "platform/desktop/audio/ClipLength.h"

#ifndef STAIRHOP_SOUND_DIR
#define STAIRHOP_SOUND_DIR "sound"
#endif

namespace eng::desktop {

namespace {

constexpr int kRate = 44100;
// About 12 ms per mixer buffer: a tap is heard within a frame.
constexpr int kBufferFrames = 512;
// Short fades instead of hard cuts, so a restart or a stop never clicks.
constexpr int kRestartFadeMs = 8;
constexpr int kStopFadeMs = 15;

int MixerVolume(const AudioSource& source) {
    if (source.mute) return 0;
    const float v = std::clamp(source.volume, 0.f, 1.f) * AudioOutput::kMasterGain;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

bool IsClipFile(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".wav" || ext == ".ogg";
}

}  // namespace

std::string AudioOutput::SoundDir() {
    if (const char* env = std::getenv("STAIRHOP_SOUND_DIR"); env && *env) return env;
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path installed = std::filesystem::path(base) / ".." / "share" / "stairhop" / "sound";
        SDL_free(base);
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    return STAIRHOP_SOUND_DIR;
}

bool AudioOutput::Open(std::string* why) {
    if (open_) return true;
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(std::string("no audio: ") + SDL_GetError() + "; playing silent");
    subsystem_ = true;
    // No change of format allowed: the clips are decoded as they are stored, and SDL
    // converts the one mixed stream to what the device takes.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, kBufferFrames, nullptr, 0) != 0) {
        const std::string reason = std::string("no audio device: ") + Mix_GetError() + "; playing silent";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return fail(reason);
    }
    Mix_AllocateChannels(kVoices);
    for (Pass& p : passes_) p.ended.store(false, std::memory_order_relaxed);
    open_ = true;
    paused_ = false;
    for (Voice& v : voices_) v = Voice{};
    slots_.reserve(256);

    dir_ = SoundDir();
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
        if (entry.is_regular_file() && IsClipFile(entry.path())) found.push_back(entry.path());
    if (ec) Log::Warning("sound: cannot read the clip folder " + dir_ + " (" + ec.message() + "); playing silent");
    std::sort(found.begin(), found.end());
    for (const auto& path : found) {
        // A .wav and an .ogg of one clip: the first in name order wins.
        if (!fileIndex_.emplace(path.stem().string(), static_cast<int>(files_.size())).second) continue;
        auto file = std::make_unique<ClipFile>();
        file->path = path.string();
        // What it will hold decides, not the file's size: a music loop is a small Ogg file.
        // One whose length cannot be read is taken as long, so it is never held unasked.
        const std::optional<uintmax_t> decoded = DecodedClipBytes(file->path, kRate);
        file->bytes = decoded.value_or(kReadWhenPlayedBytes + 1);
        file->whenPlayed = file->bytes > kReadWhenPlayedBytes;
        files_.push_back(std::move(file));
    }
    stopLoading_ = false;
    loaded_ = false;
    anyAsked_ = false;
#ifdef __EMSCRIPTEN__
    // No threads in a page without cross-origin isolation: Sync reads one clip per frame
    // instead, in the loader's order.
    loadOrder_ = LoadOrder();
    nextLoad_ = 0;
#else
    loader_ = std::thread([this] {
        GiveWayToFrames();
        LoadFiles();
        SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread is not one of SDL's
    });
#endif
    return true;
}

bool AudioOutput::Read(ClipFile& f) {
    Mix_Chunk* chunk = Mix_LoadWAV(f.path.c_str());
    if (!chunk) {
        Log::Warning("sound: cannot read " + f.path + ": " + Mix_GetError() + "; it stays silent");
        f.broken.store(true, std::memory_order_release);
        return false;
    }
    f.chunk.store(chunk, std::memory_order_release);
    return true;
}

std::vector<AudioOutput::ClipFile*> AudioOutput::LoadOrder() const {
    // Short effects first: they are asked for at once, the music can come a moment later.
    std::vector<ClipFile*> order;
    for (const auto& f : files_)
        if (!f->whenPlayed) order.push_back(f.get());
    std::stable_sort(order.begin(), order.end(), [](const ClipFile* a, const ClipFile* b) { return a->bytes < b->bytes; });
    return order;
}

void AudioOutput::LoadFiles() {
    // Each file is read in a gap between frames: a clip decoded beside a frame lengthened it.
    for (ClipFile* f : LoadOrder()) {
        if (stopLoading_) return;
        FrameGaps::AwaitGap();
        Read(*f);
    }
    loaded_.store(true, std::memory_order_release);
    // Then long clips, one file at a time, as sources ask for them.
    while (!stopLoading_) {
        {
            std::unique_lock<std::mutex> lock(askMutex_);
            asked_.wait(lock, [this] { return anyAsked_ || stopLoading_; });
            anyAsked_ = false;
        }
        for (auto& f : files_) {
            if (stopLoading_) return;
            if (f->asked.load(std::memory_order_acquire) && !f->chunk.load(std::memory_order_acquire) &&
                !f->broken.load(std::memory_order_acquire)) {
                FrameGaps::AwaitGap();
                Read(*f);
            }
        }
    }
}

size_t AudioOutput::DecodedBytes() const {
    size_t bytes = 0;
    for (const auto& f : files_)
        if (const Mix_Chunk* chunk = f->chunk.load(std::memory_order_acquire)) bytes += chunk->alen;
    return bytes;
}

void AudioOutput::LetGoOfUnused() {
    for (size_t i = 0; i < files_.size(); ++i) {
        ClipFile& f = *files_[i];
        if (!f.whenPlayed || !f.asked.load(std::memory_order_relaxed)) continue;
        const int index = static_cast<int>(i);
        bool used = false;
        for (const Slot& s : slots_) used = used || (s.file == index && (s.pending || s.channel >= 0));
        for (int ch = 0; ch < kVoices && !used; ++ch) used = voices_[ch].file == index && Mix_Playing(ch);
        if (used) continue;
        // Still being read: let go of it once it is.
        Mix_Chunk* chunk = f.chunk.load(std::memory_order_acquire);
        if (!chunk && !f.broken.load(std::memory_order_acquire)) continue;
        f.asked.store(false, std::memory_order_release);
        if (!chunk) continue;
        f.chunk.store(nullptr, std::memory_order_release);
        Mix_FreeChunk(chunk);
    }
}

void AudioOutput::Close() {
    if (!open_) return;
    {
        std::lock_guard<std::mutex> lock(askMutex_);
        stopLoading_ = true;
    }
    asked_.notify_one();
    if (loader_.joinable()) loader_.join();
    Mix_HaltChannel(-1);
    for (auto& f : files_)
        if (Mix_Chunk* chunk = f->chunk.load()) Mix_FreeChunk(chunk);
    files_.clear();
    loadOrder_.clear();
    nextLoad_ = 0;
    fileIndex_.clear();
    loaded_ = false;
    missing_.clear();
    slots_.clear();
    Mix_CloseAudio();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    open_ = false;
}

void AudioOutput::SetPaused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

int AudioOutput::FileFor(const AudioClip* clip) {
    if (!clip) return -1;
    if (auto it = fileIndex_.find(clip->name); it != fileIndex_.end()) return it->second;
    if (missing_.insert(clip->name).second)
        Log::Warning("sound: no file for the clip \"" + clip->name + "\" in " + dir_ + "; it stays silent");
    return -1;
}

AudioOutput::Slot& AudioOutput::SlotFor(const AudioSource& source, size_t hint) {
    const int32_t id = source.GetInstanceID();
    if (hint < slots_.size() && slots_[hint].id == id) return slots_[hint];
    for (Slot& s : slots_)
        if (s.id == id) return s;
    Slot fresh;
    fresh.id = id;
    fresh.clip = source.clip;
    fresh.file = FileFor(source.clip);
    // A source already playing when first met is heard from now on.
    fresh.playCount = source.isPlaying() ? source.playCount() - 1 : source.playCount();
    slots_.push_back(fresh);
    return slots_.back();
}

void AudioOutput::EndAfterPass(int, void* stream, int len, void* data) {
    Pass& pass = *static_cast<Pass*>(data);
    const uint64_t start = pass.mixed;
    pass.mixed += static_cast<uint64_t>(len);
    auto* bytes = static_cast<uint8_t*>(stream);
    if (pass.ended.load(std::memory_order_relaxed)) {
        std::memset(bytes, 0, static_cast<size_t>(len));
        return;
    }
    if (pass.loop.load(std::memory_order_relaxed) || pass.length == 0) return;
    // The mixer hands over a clip in order, wrapping at its end, so the byte count tells
    // where in which pass this piece lies.
    const uint64_t passEnd = (start / pass.length + 1) * pass.length;
    if (start + static_cast<uint64_t>(len) < passEnd) return;
    std::memset(bytes + (passEnd - start), 0, static_cast<size_t>(start + static_cast<uint64_t>(len) - passEnd));
    pass.ended.store(true, std::memory_order_relaxed);
}

bool AudioOutput::Sounding(int channel) const {
    return Mix_Playing(channel) && !passes_[channel].ended.load(std::memory_order_relaxed);
}

bool AudioOutput::Owns(const Slot& slot, int channel) const {
    return channel >= 0 && voices_[channel].owner == slot.id && Sounding(channel);
}

int AudioOutput::FreeVoice(int priority) {
    for (int ch = 0; ch < kVoices; ++ch)
        if (!Sounding(ch)) return ch;
    // Every voice busy: the least important, then the oldest, gives way.
    int victim = -1;
    for (int ch = 0; ch < kVoices; ++ch) {
        const Voice& v = voices_[ch];
        if (victim < 0 || v.priority > voices_[victim].priority ||
            (v.priority == voices_[victim].priority && v.started < voices_[victim].started))
            victim = ch;
    }
    if (voices_[victim].priority < priority) return -1;
    Mix_HaltChannel(victim);
    return victim;
}

bool AudioOutput::Start(Slot& slot, const AudioSource& source) {
    if (slot.file < 0) return true;  // silent for good
    ClipFile& file = *files_[static_cast<size_t>(slot.file)];
    Mix_Chunk* chunk = file.chunk.load(std::memory_order_acquire);
    if (!chunk && file.whenPlayed && !file.asked.load(std::memory_order_relaxed)) {
        file.asked.store(true, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(askMutex_);
            anyAsked_ = true;
        }
        asked_.notify_one();
    }
    if (!chunk) return file.broken.load(std::memory_order_acquire);
    const int ch = FreeVoice(source.priority);
    if (ch < 0) return true;
    const int volume = MixerVolume(source);
    Mix_Volume(ch, volume);
    // Halted first, so that the mixer keeps the effect registered next for the new clip
    // (starting on a busy voice would drop it) and never runs it while it is set up.
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
    Mix_UnregisterAllEffects(ch);
    Pass& pass = passes_[ch];
    pass.mixed = 0;
    pass.length = chunk->alen;
    pass.loop.store(source.loop, std::memory_order_relaxed);
    pass.ended.store(false, std::memory_order_relaxed);
    // Without the effect the clip plays as its flag said at the start.
    const bool followed = Mix_RegisterEffect(ch, EndAfterPass, nullptr, &pass) != 0;
    if (Mix_PlayChannel(ch, chunk, followed || source.loop ? -1 : 0) < 0) return true;
    if (paused_) Mix_Pause(ch);
    voices_[ch] = Voice{slot.id, slot.file, source.priority, ++starts_};
    slot.channel = ch;
    slot.volume = volume;
    return true;
}

void AudioOutput::Release(Slot& slot) {
    if (Owns(slot, slot.fading)) Mix_HaltChannel(slot.fading);
    slot.fading = -1;
    if (Owns(slot, slot.channel)) {
        Mix_FadeOutChannel(slot.channel, kRestartFadeMs);
        slot.fading = slot.channel;
    }
    slot.channel = -1;
}

void AudioOutput::Follow(Slot& slot, const AudioSource& source) {
    if (slot.clip != source.clip) {
        Release(slot);
        slot.clip = source.clip;
        slot.file = FileFor(source.clip);
        slot.pending = source.isPlaying();
    }
    if (slot.channel >= 0 && !Owns(slot, slot.channel)) slot.channel = -1;  // ended by itself

    if (!source.isPlaying()) {
        // A play and a stop within one frame are never heard.
        slot.playCount = source.playCount();
        slot.pending = false;
        if (Owns(slot, slot.channel)) {
            if (Owns(slot, slot.fading)) Mix_HaltChannel(slot.fading);
            Mix_FadeOutChannel(slot.channel, kStopFadeMs);
            slot.fading = slot.channel;
        }
        slot.channel = -1;
        return;
    }
    if (source.playCount() != slot.playCount) {
        slot.playCount = source.playCount();
        Release(slot);
        slot.pending = true;
    }
    if (slot.pending && source.delayRemaining() <= 0.f) slot.pending = !Start(slot, source);
    if (slot.channel >= 0) {
        passes_[slot.channel].loop.store(source.loop, std::memory_order_relaxed);
        const int volume = MixerVolume(source);
        if (volume != slot.volume) {
            Mix_Volume(slot.channel, volume);
            slot.volume = volume;
        }
    }
}

void AudioOutput::Sync(const World& world) {
    if (!open_) return;
    ++frame_;
#ifdef __EMSCRIPTEN__
    if (nextLoad_ < loadOrder_.size()) {
        Read(*loadOrder_[nextLoad_++]);
        if (nextLoad_ == loadOrder_.size()) loaded_.store(true, std::memory_order_release);
    } else {
        // Then long clips as sources ask for them, one a frame.
        for (auto& f : files_) {
            if (!f->asked.load(std::memory_order_acquire) || f->chunk.load(std::memory_order_acquire) ||
                f->broken.load(std::memory_order_acquire))
                continue;
            Read(*f);
            break;
        }
    }
#endif
    // Clips past their last pass are silent already; their voices are freed here.
    for (int ch = 0; ch < kVoices; ++ch)
        if (passes_[ch].ended.load(std::memory_order_relaxed) && Mix_Playing(ch)) Mix_HaltChannel(ch);
    const std::vector<AudioSource*>& sources = world.presentation().audioSources();
    for (size_t i = 0; i < sources.size(); ++i) {
        const AudioSource* source = sources[i];
        if (!source->IsAlive()) continue;
        Slot& slot = SlotFor(*source, i);
        slot.seen = frame_;
        Follow(slot, *source);
    }
    // Sources that are gone fall silent and give their slot back.
    for (size_t i = 0; i < slots_.size();) {
        if (slots_[i].seen == frame_) {
            ++i;
            continue;
        }
        Slot& gone = slots_[i];
        if (Owns(gone, gone.fading)) Mix_HaltChannel(gone.fading);
        if (Owns(gone, gone.channel)) Mix_FadeOutChannel(gone.channel, kStopFadeMs);
        gone = slots_.back();
        slots_.pop_back();
    }
    LetGoOfUnused();
}

}  // namespace eng::desktop
