#pragma once
// Keeps the sea plane under the player: it eases after the player's x and z at sea level.
#include "library/MonoSingleton.h"
#include "platform/World.h"

class PlayerUnit;

class SeaPosManager : public MonoSingleton<SeaPosManager> {
public:
    // Starts following a player; the sea is put under it at once.
    void Init(PlayerUnit* player);
    PlayerUnit* GetPlayer() const { return Player.get(); }

protected:
    void LateUpdate() override;
    void WipeFields() override;

private:
    eng::Ref<PlayerUnit> Player;
};
