#pragma once
// The electric effect under an electrified tile: a crackle whose strength follows the
// thunder cycle, a warning in the last second before a strike, and the strike itself.
#include "platform/Presentation.h"

class RoadUnit;

class FxElectric : public eng::Behaviour {
public:
    eng::Ref<eng::ParticleSystem> FxExplosion;
    eng::Ref<eng::ParticleSystem> FxElecLoop;
    eng::Ref<eng::ParticleSystem> FxElecWarning;

    void Init(RoadUnit* parentRoad);
    void Release();
    void OnThunder();
    void EnableWarning(bool enable);
    bool IsWarning() const;

protected:
    void Update() override;
};
