#pragma once
// One row of the character table: how character CHARACTER_INDEX is obtained and the up to
// three buffs it carries (eBuffType values, 0 for none).
#include <tuple>

#include "data/IAbstractData.h"
#include "platform/JsonMapper.h"

namespace Vexor53 {

struct TableCharacterFields {
    int CHARACTER_INDEX = 0;
    int PRICE_TYPE = 0;  // ePriceType
    int PRICE = 0;       // gold, or rewarded adverts to watch
    int OWN_BUFF_1 = 0;  // eBuffType
    int OWN_BUFF_2 = 0;
    int OWN_BUFF_3 = 0;

    bool operator==(const TableCharacterFields&) const = default;

    static auto Fields() {
        using F = TableCharacterFields;
        return std::tuple{
            eng::JsonField{"CHARACTER_INDEX", &F::CHARACTER_INDEX},
            eng::JsonField{"PRICE_TYPE", &F::PRICE_TYPE},
            eng::JsonField{"PRICE", &F::PRICE},
            eng::JsonField{"OWN_BUFF_1", &F::OWN_BUFF_1},
            eng::JsonField{"OWN_BUFF_2", &F::OWN_BUFF_2},
            eng::JsonField{"OWN_BUFF_3", &F::OWN_BUFF_3},
        };
    }
};

struct TableCharacterJson : TableCharacterFields {};

class TableCharacter : public TableCharacterFields, public VexorLab::IAbstractData<TableCharacterJson, int> {
public:
    void Initialization(const TableCharacterJson& source) override {
        static_cast<TableCharacterFields&>(*this) = source;
    }
    int GetDataID() const override { return CHARACTER_INDEX; }
};

}  // namespace Vexor53
