#pragma once
// Tables shared by the screen tests.
#include <vector>

#include "data/GameEnums.h"
#include "data/TableAssets.h"

namespace uitest {

// Five stages, one per mode in mode order (stage n has mode n), taken from the shipped
// table; the race has three racers.
inline const Vexor53::TableStageAsset& OneStagePerMode() {
    static const Vexor53::TableStageAsset asset = [] {
        std::vector<Vexor53::TableStageJson> rows;
        for (int mode = 1; mode <= 5; ++mode)
            for (const auto& row : Vexor53::ShippedTableStageAsset().GetDataArray())
                if (row.STAGE_MODE == mode) {
                    rows.push_back(row);
                    rows.back().STAGE_INDEX = mode;
                    if (mode == static_cast<int>(eStageMode::Race)) rows.back().ENEMY_COUNT = 3;
                    break;
                }
        Vexor53::TableStageAsset a;
        a.Build(std::move(rows));
        return a;
    }();
    return asset;
}

// Shipped characters: 1 (free) carries Coin, 3 (800 gold) LimitTime and Reward, 4 (three
// adverts) Freeze and Coin, 5 (2,000 gold) Freeze, LimitTime and Reward, 7 (4,000 gold)
// Freeze, LimitTime and Coin; there are eight.
inline constexpr int kCoinOnly = 1;
inline constexpr int kGoldPriced = 3;
inline constexpr int kAdsPriced = 4;
inline constexpr int kNoCoinWithReward = 5;
inline constexpr int kAllHudBuffs = 7;
inline constexpr int kCharacterCount = 8;

}  // namespace uitest
