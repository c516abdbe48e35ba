#pragma once
// The game's sound bank as the scene holds it: one child object per sound id carrying that
// id's audio source, handed to a new GameSoundManager in id order.
#include "data/SoundType.h"
#include "platform/Presentation.h"
#include "platform/World.h"

class GameSoundManager;

// The id's name as the scene and its clip use it ("BgmLobby", "Click", ...); "" outside the ids.
const char* SoundTypeName(SoundType type);
// The clip each id plays: named after the id, with the clip's length in seconds.
const eng::AudioClip* SoundClip(SoundType type);
// Music and the ids whose names end in "Loop".
bool SoundLoops(SoundType type);

// Builds the bank under `parent` (a root object when none) and returns its manager. The
// manager is created once its sources are in place, so the stored mute flags reach them.
GameSoundManager* BuildSoundManager(eng::World& world, eng::Transform* parent = nullptr);
