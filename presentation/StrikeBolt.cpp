#include "presentation/StrikeBolt.h"

#include <algorithm>

void StrikeBolt::Awake() {
    Show(GoBolt.get(), false);
    Show(GoFlash.get(), false);
}

void StrikeBolt::Show(eng::GameObject* go, bool shown) {
    // Only a change touches the hierarchy: a steady frame leaves it as it was.
    if (go && go->activeSelf() != shown) go->SetActive(shown);
}

void StrikeBolt::LateUpdate() {
    const eng::ParticleSystem* fx = FxStrike.get();
    const float time = fx && fx->isPlaying() ? fx->playbackTime() : -1.f;
    Show(GoBolt.get(), BoltShownAt(time));
    const bool flash = FlashShownAt(time);
    Show(GoFlash.get(), flash);
    if (flash) {
        const float u = std::clamp(time / kFlashTime, 0.f, 1.f);
        // Spreads fast at first and slows as it goes.
        const float grow = 1.f - (1.f - u) * (1.f - u);
        const float across = kFlashStartScale + (kFlashEndScale - kFlashStartScale) * grow;
        GoFlash->transform()->setLocalScale({across, 1.f, across});
    }
}
