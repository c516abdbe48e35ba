#pragma once
// The coin on a tile: the player's touch credits it and makes it vanish.
#include "platform/Physics.h"

class CoinUnit : public eng::Behaviour {
protected:
    void OnTriggerEnter(eng::Collider& other) override;
};
