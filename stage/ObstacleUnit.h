#pragma once
// A block beside the road: drops into place, falls away, and ends the run of a player who
// jumps into it (the player recognises it by the tag "Obstacle").
#include <glm/glm.hpp>

#include "data/GameEnums.h"
#include "platform/Component.h"
#include "platform/tween/Tween.h"

class ObstacleUnit : public eng::Behaviour {
public:
    // The theme the template was made for; not read by the game.
    eMapTheme Theme = eMapTheme::None;

    void Init(glm::vec3 pos, bool isRightSide, bool isTweenAppear);
    void Appear(bool isTween);
    void Disappear();
    void Release();
    glm::vec3 RestingPosition() const { return ObstaclePosition; }

private:
    glm::vec3 ObstaclePosition{0.f};
    // The drop-in or fall-away move (under this block's instance id), kept so that the next
    // one stops it without searching the live tweens.
    eng::Tween move_;
};
