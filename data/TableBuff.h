#pragma once
// One row of the buff table: the effect of each of the four buffs at level BUFF_INDEX and
// the gold price of upgrading to that level. Row 0 is the baseline for buffs a character
// does not carry.
#include <tuple>

#include "data/IAbstractData.h"
#include "platform/JsonMapper.h"

namespace Vexor53 {

struct TableBuffFields {
    int BUFF_INDEX = 0;
    float FREEZE_TIME = 0;  // seconds
    int FREEZE_BUFF_PRICE = 0;
    float LIMIT_TIME_PERCENT = 0;  // factor on the stage time limit
    int LIMIT_TIME_BUFF_PRICE = 0;
    int COIN_PER_GOLD = 0;
    int COIN_PER_GOLD_BUFF_PRICE = 0;
    float REWARD_PERCENT = 0;  // factor on the stage reward
    int REWARD_PERCENT_BUFF_PRICE = 0;

    bool operator==(const TableBuffFields&) const = default;

    static auto Fields() {
        using F = TableBuffFields;
        return std::tuple{
            eng::JsonField{"BUFF_INDEX", &F::BUFF_INDEX},
            eng::JsonField{"FREEZE_TIME", &F::FREEZE_TIME},
            eng::JsonField{"FREEZE_BUFF_PRICE", &F::FREEZE_BUFF_PRICE},
            eng::JsonField{"LIMIT_TIME_PERCENT", &F::LIMIT_TIME_PERCENT},
            eng::JsonField{"LIMIT_TIME_BUFF_PRICE", &F::LIMIT_TIME_BUFF_PRICE},
            eng::JsonField{"COIN_PER_GOLD", &F::COIN_PER_GOLD},
            eng::JsonField{"COIN_PER_GOLD_BUFF_PRICE", &F::COIN_PER_GOLD_BUFF_PRICE},
            eng::JsonField{"REWARD_PERCENT", &F::REWARD_PERCENT},
            eng::JsonField{"REWARD_PERCENT_BUFF_PRICE", &F::REWARD_PERCENT_BUFF_PRICE},
        };
    }
};

struct TableBuffJson : TableBuffFields {};

class TableBuff : public TableBuffFields, public VexorLab::IAbstractData<TableBuffJson, int> {
public:
    void Initialization(const TableBuffJson& source) override { static_cast<TableBuffFields&>(*this) = source; }
    int GetDataID() const override { return BUFF_INDEX; }
};

}  // namespace Vexor53
