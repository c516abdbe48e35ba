#pragma once
// How the progress store reaches the screens, the sound player and the player unit, which
// live in layers above it. Those layers install the hooks when their managers are created;
// a hook left unset is skipped.
#include "data/SoundType.h"

struct GameDataHooks {
    void (*onChangeGold)() = nullptr;     // GameUIManager::OnChangeGold
    void (*onChangePlayer)() = nullptr;   // GameUIManager::OnChangePlayer
    void (*playSound)(SoundType type, float delay) = nullptr;  // GameSoundManager::PlaySound
    void (*playPlayerHello)() = nullptr;  // the stage controller's player, when it has one: PlayHello
    void (*setBgmMute)(bool isMute) = nullptr;  // GameSoundManager::SetBgmMute
    void (*setSfxMute)(bool isMute) = nullptr;  // GameSoundManager::SetSfxMute
};

// The process's one hook table.
GameDataHooks& DataHooks();
