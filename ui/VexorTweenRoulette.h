#pragma once
// The result screen's roulette: a needle swinging over a dial of splits, each with a
// multiplier and a colour. The split under the needle is the first in list order whose
// angles hold the needle's angle (so a needle on a shared border takes the earlier split).
#include <functional>
#include <vector>

#include "library/VexorTweenRotation.h"
#include "platform/Presentation.h"
#include "ui/RouletteSplitInfo.h"

class VexorTweenRoulette : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> RectTransIndicator;
    eng::Ref<VexorTweenRotation> DctRotator;
    float Duration = 0.8f;
    float AngleStart = -45.f;
    float AngleEnd = 45.f;
    eng::RotateMode RotMode = eng::RotateMode::Fast;
    eng::Ease EaseType = eng::Ease::InOutSine;
    std::vector<RouletteSplitInfo> SplitInfoList;

    void RunRoulette(std::function<void(int)> callback);
    void RunRoulette(std::function<void(int, eng::Color)> callback);
    RouletteSplitInfo GetCurrRouletteSplit(bool stop);
    // The split holding an angle (degrees), as GetCurrRouletteSplit reads the needle.
    RouletteSplitInfo SplitAt(float angle) const;
    void TweenRoulette();
    // angle mod 360, minus 360 when above 180.
    static float GetConvertedAngle(float angle);

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RouletteSplitInfo LastSplit;
    std::function<void(int)> OnChangeSplit;
    std::function<void(int, eng::Color)> OnChangeSplitWithColor;
};
