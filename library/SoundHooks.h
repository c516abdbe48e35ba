#pragma once
// How library components reach the game's sound player without depending on it: the sound
// manager installs these when it is created. Ids are the game's sound id numbers.
namespace lib {

struct SoundHooks {
    void (*play)(int soundId, float delay) = nullptr;
    void (*stop)(int soundId) = nullptr;
};

SoundHooks& Sounds();

}  // namespace lib
