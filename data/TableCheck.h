#pragma once
// The rules every shipped table keeps: keys in order without gaps, values in the ranges
// the game can play, and enough rows for the lookups that depend on them.
#include <string>
#include <vector>

#include "data/TableBuff.h"
#include "data/TableCharacter.h"
#include "data/TableStage.h"

namespace Vexor53 {

struct TableIssue {
    int row = -1;        // position in the table; -1 for the table as a whole
    std::string column;  // empty when the issue is not about one column
    std::string message;
};

class TableCheck {
public:
    // Fewer stage rows would make the lookup past the last stage, which cycles through the
    // nine stages before it, reach below stage 1.
    static constexpr int kMinStageRows = 10;
    // Ownership is stored as concatenated decimal indices, so indices stay single digits.
    static constexpr int kMaxCharacterRows = 9;
    static constexpr int kMaxRacers = 5;

    static std::vector<TableIssue> Validate(const std::vector<TableStageJson>& rows);
    static std::vector<TableIssue> Validate(const std::vector<TableCharacterJson>& rows);
    static std::vector<TableIssue> Validate(const std::vector<TableBuffJson>& rows);
};

}  // namespace Vexor53
