#pragma once
// The coins that fly into the balance when a reward is paid: made anew from the result
// coin template for each payout. Each coin grows and flies to the target after its own
// delay; a coin that has arrived is hidden.
#include <vector>

#include "platform/Presentation.h"

class GoldGainFxManager : public eng::Behaviour {
public:
    eng::Ref<eng::ParticleSystem> FxGoldGain;
    std::vector<eng::Ref<eng::Transform>> TransCoinList;

    void Run(glm::vec3 to);
    // "{id}mv{i}" and "{id}sc{i}": the move and scale tween keys of coin i.
    std::string MoveKey(size_t index) const;
    std::string ScaleKey(size_t index) const;

protected:
    void Awake() override;
    void OnDestroy() override;
};
