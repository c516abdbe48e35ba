#pragma once
// What the road's computer-driven units (the chaser, the sheep, the racers) do alike: hop
// along the road, raise landing dust, and show or drop the ice block of a freeze.
#include "data/SoundType.h"
#include "platform/Presentation.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenId.h"

namespace RoadHop {

// One hop from floor `currFloor` to the next floor along the road: puts the unit on its
// floor facing the step, starts the jump tween under `id` with `land` as its end step, grows
// the item behind back in, raises `currFloor`, shrinks the item ahead and reports the hop.
// Returns the jump tween, so that the unit can finish or stop it without a search by id;
// does nothing (and returns an inert handle) when the floor has no data.
eng::Tween Hop(eng::Transform* unit, int& currFloor, const eng::TweenId& id, SoundType sound, eng::TweenCallback land);

// Restarts the next dust effect of the other units' ring at the unit, a little above it.
void PlayLandingDust(const eng::Transform* unit);

// Replaces the unit's ice block with a new one placed on `floor` and stops the animator.
void ShowFreezeBlock(eng::Ref<eng::GameObject>& block, int floor, eng::Animator* animator);
void ReleaseFreezeBlock(eng::Ref<eng::GameObject>& block);
// The thaw's shared steps: the block goes back, the freeze-end effect plays above the unit,
// the animator runs again and the thaw sound plays.
void Thaw(eng::Ref<eng::GameObject>& block, const eng::Transform* unit, eng::Animator* animator);

}  // namespace RoadHop
