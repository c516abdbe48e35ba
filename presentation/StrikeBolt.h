#pragma once
// Shows a thunder strike in the world while its strike effect plays: a bolt from the sky down
// to the struck floor, flickering as lightning does, and a flash on the floor that spreads and
// fades. It only follows the effect's own playback, so the strike's timing stays the stage's.
#include "platform/Object.h"
#include "platform/Presentation.h"
#include "platform/World.h"

class StrikeBolt : public eng::Behaviour {
public:
    // The strike effect this follows (restarted by each strike).
    eng::Ref<eng::ParticleSystem> FxStrike;
    // The bolt, shown in the strike's first moments; and the flash on the floor.
    eng::Ref<eng::GameObject> GoBolt;
    eng::Ref<eng::GameObject> GoFlash;

    // How long the bolt shows, and within that the short dark gap of its flicker.
    static constexpr float kBoltTime = 0.3f;
    static constexpr float kFlickerFrom = 0.07f, kFlickerTo = 0.11f;
    // How long the flash takes to spread from its start scale to its end scale.
    static constexpr float kFlashTime = 0.4f;
    static constexpr float kFlashStartScale = 0.5f, kFlashEndScale = 1.6f;

    // What shows at a time since the strike began (negative: no strike is playing).
    static bool BoltShownAt(float time) {
        return time >= 0.f && time < kBoltTime && !(time >= kFlickerFrom && time < kFlickerTo);
    }
    static bool FlashShownAt(float time) { return time >= 0.f && time < kFlashTime; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Show(eng::GameObject* go, bool shown);
};
