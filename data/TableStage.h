#pragma once
// One row of the stage table: mode, theme, goal, timings, enemy layout, item chances and
// reward of stage STAGE_INDEX. Times are in seconds, chances in [0, 1].
#include <string>
#include <tuple>

#include "data/IAbstractData.h"
#include "platform/JsonMapper.h"

namespace Vexor53 {

// The fields both shapes of the record carry, in table order.
struct TableStageFields {
    int STAGE_INDEX = 0;
    int STAGE_THEME = 0;  // eMapTheme
    int STAGE_MODE = 0;   // eStageMode
    int LIMIT_TIME = 0;
    int GOAL_FLOOR = 0;
    float DROP_START_DELAY = 0;
    float DROP_INTERVAL = 0;
    int ENEMY_COUNT = 0;
    int ENEMY_START_FLOOR = 0;
    int DIST_FLOOR_ENEMIES = 0;
    float ENEMY_JUMP_INTERVAL_MIN = 0;
    float ENEMY_JUMP_INTERVAL_MAX = 0;
    float ELEC_INTERVAL_TIME = 0;
    int ELEC_DIST_FLOOR_MIN = 0;
    int ELEC_DIST_FLOOR_MAX = 0;
    std::string SINGLE_ENEMY_MODEL;
    float ITEM_DROP_RATE = 0;
    int ITEM_DROP_INTERVAL = 0;
    float COIN_CHANCE = 0;
    int STAGE_REWARD = 0;

    bool operator==(const TableStageFields&) const = default;

    static auto Fields() {
        using F = TableStageFields;
        return std::tuple{
            eng::JsonField{"STAGE_INDEX", &F::STAGE_INDEX},
            eng::JsonField{"STAGE_THEME", &F::STAGE_THEME},
            eng::JsonField{"STAGE_MODE", &F::STAGE_MODE},
            eng::JsonField{"LIMIT_TIME", &F::LIMIT_TIME},
            eng::JsonField{"GOAL_FLOOR", &F::GOAL_FLOOR},
            eng::JsonField{"DROP_START_DELAY", &F::DROP_START_DELAY},
            eng::JsonField{"DROP_INTERVAL", &F::DROP_INTERVAL},
            eng::JsonField{"ENEMY_COUNT", &F::ENEMY_COUNT},
            eng::JsonField{"ENEMY_START_FLOOR", &F::ENEMY_START_FLOOR},
            eng::JsonField{"DIST_FLOOR_ENEMIES", &F::DIST_FLOOR_ENEMIES},
            eng::JsonField{"ENEMY_JUMP_INTERVAL_MIN", &F::ENEMY_JUMP_INTERVAL_MIN},
            eng::JsonField{"ENEMY_JUMP_INTERVAL_MAX", &F::ENEMY_JUMP_INTERVAL_MAX},
            eng::JsonField{"ELEC_INTERVAL_TIME", &F::ELEC_INTERVAL_TIME},
            eng::JsonField{"ELEC_DIST_FLOOR_MIN", &F::ELEC_DIST_FLOOR_MIN},
            eng::JsonField{"ELEC_DIST_FLOOR_MAX", &F::ELEC_DIST_FLOOR_MAX},
            eng::JsonField{"SINGLE_ENEMY_MODEL", &F::SINGLE_ENEMY_MODEL},
            eng::JsonField{"ITEM_DROP_RATE", &F::ITEM_DROP_RATE},
            eng::JsonField{"ITEM_DROP_INTERVAL", &F::ITEM_DROP_INTERVAL},
            eng::JsonField{"COIN_CHANCE", &F::COIN_CHANCE},
            eng::JsonField{"STAGE_REWARD", &F::STAGE_REWARD},
        };
    }
};

// The row as it is imported and stored in the stage asset.
struct TableStageJson : TableStageFields {};

// The row as the game reads it.
class TableStage : public TableStageFields, public VexorLab::IAbstractData<TableStageJson, int> {
public:
    void Initialization(const TableStageJson& source) override { static_cast<TableStageFields&>(*this) = source; }
    int GetDataID() const override { return STAGE_INDEX; }
};

}  // namespace Vexor53
