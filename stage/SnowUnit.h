#pragma once
// The snow item on a tile: the player's touch freezes the mode's opponents.
#include "platform/Physics.h"

class SnowUnit : public eng::Behaviour {
protected:
    void OnTriggerEnter(eng::Collider& other) override;
};
