#pragma once
// The window's door to the sound backend (platform/desktop/audio). A build without that
// backend plays silently and says so once.
#include <cstddef>
#include <string>

#if __has_include("platform/desktop/audio/AudioOutput.h")
#include "platform/desktop/audio/AudioOutput.h"
#define STAIRHOP_HAS_AUDIO_OUTPUT 1
#endif

namespace eng {
class World;
}

namespace eng::desktop {

class AudioHookup {
public:
    // False (play silently) with a one-line *why when there is no sound device.
    bool Open(std::string* why) {
#ifdef STAIRHOP_HAS_AUDIO_OUTPUT
        open_ = output_.Open(why);
        return open_;
#else
        if (why) *why = "this build has no sound backend";
        return false;
#endif
    }
    void Sync(const World& world) {
#ifdef STAIRHOP_HAS_AUDIO_OUTPUT
        if (open_) output_.Sync(world);
#else
        (void)world;
#endif
    }
    void SetPaused(bool paused) {
#ifdef STAIRHOP_HAS_AUDIO_OUTPUT
        if (open_) output_.SetPaused(paused);
#else
        (void)paused;
#endif
    }
    // Bytes of decoded clips held now (0 without sound).
    size_t DecodedBytes() const {
#ifdef STAIRHOP_HAS_AUDIO_OUTPUT
        return open_ ? output_.DecodedBytes() : 0;
#else
        return 0;
#endif
    }
    void Close() {
#ifdef STAIRHOP_HAS_AUDIO_OUTPUT
        if (open_) output_.Close();
        open_ = false;
#endif
    }
    ~AudioHookup() { Close(); }

private:
#ifdef STAIRHOP_HAS_AUDIO_OUTPUT
    AudioOutput output_;
    bool open_ = false;
#endif
};

}  // namespace eng::desktop
