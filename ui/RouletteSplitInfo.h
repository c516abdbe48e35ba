#pragma once
// One split of the result roulette's dial: its angles, multiplier and colour.
#include "platform/Resources.h"

struct RouletteSplitInfo {
    int SplitIndex = 0;
    float AngleStart = 0.f;  // degrees about z
    float AngleEnd = 0.f;
    int MultipleValue = 1;
    eng::Color SplitColor = eng::Color::Clear();

    bool operator==(const RouletteSplitInfo& o) const {
        return SplitIndex == o.SplitIndex && AngleStart == o.AngleStart && AngleEnd == o.AngleEnd &&
               MultipleValue == o.MultipleValue && SplitColor.r == o.SplitColor.r && SplitColor.g == o.SplitColor.g &&
               SplitColor.b == o.SplitColor.b && SplitColor.a == o.SplitColor.a;
    }
    // What an empty dial answers: multiplier 1.
    static RouletteSplitInfo Fallback() { return {0, 0.f, 0.f, 1, eng::Color::Clear()}; }
};
