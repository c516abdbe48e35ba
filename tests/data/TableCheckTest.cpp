/*
 * Checks the rules of TableCheck::Validate for stage, character and buff rows by looking at the
 * issues it returns. The stage tests start from GoodStages, a table without issues, and spoil one
 * thing, so whatever comes back stems from that change. An issue names a 0-based row and a column,
 * or row -1 when it concerns the table as a whole. The character and buff tests build small tables
 * in place and, where several rows are bad at once, also pin the order of the issues.
 */
#include "data/TableCheck.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/GameEnums.h"
#include "data/TableAssets.h"

namespace {

using Vexor53::TableBuffJson;
using Vexor53::TableCharacterJson;
using Vexor53::TableCheck;
using Vexor53::TableIssue;
using Vexor53::TableStageJson;

// Ten playable stages, one of each mode and then Chasers.
std::vector<TableStageJson> GoodStages() {
    std::vector<TableStageJson> rows;
    for (int i = 1; i <= 10; ++i) {
        TableStageJson s;
        s.STAGE_INDEX = i;
        // Themes cycle through 1 to 7: stage 7 gets 7, and stage 8 gets (8 - 1) % 7 + 1 = 1.
        s.STAGE_THEME = (i - 1) % 7 + 1;
        s.STAGE_MODE = i <= 5 ? i : 1;
        s.SINGLE_ENEMY_MODEL = "Fox";
        s.ENEMY_JUMP_INTERVAL_MIN = 0.4f;
        s.ENEMY_JUMP_INTERVAL_MAX = 0.5f;
        s.ENEMY_START_FLOOR = 10;
        s.ENEMY_COUNT = 3;
        s.DIST_FLOOR_ENEMIES = 2;
        s.DROP_START_DELAY = 4;
        s.DROP_INTERVAL = 0.4f;
        s.LIMIT_TIME = 60;
        // Has to stay well above 14, which is 10 + (3 - 1) * 2 from the start floor, count and
        // spacing above; the RaceGoalBehindRacers case sets exactly 14 and expects an issue.
        s.GOAL_FLOOR = 50;
        s.ELEC_INTERVAL_TIME = 3;
        s.ELEC_DIST_FLOOR_MIN = 1;
        s.ELEC_DIST_FLOOR_MAX = 3;
        s.ITEM_DROP_RATE = 0.1f;
        s.COIN_CHANCE = 0.2f;
        s.STAGE_REWARD = 100;
        rows.push_back(s);
    }
    return rows;
}

// Used for failure messages alone: it makes one readable string per issue, such as "3 STAGE_INDEX:
// ...", so a failed assertion shows what was reported.
std::vector<std::string> Describe(const std::vector<TableIssue>& issues) {
    std::vector<std::string> out;
    for (const TableIssue& i : issues) out.push_back(std::to_string(i.row) + " " + i.column + ": " + i.message);
    return out;
}

// The shipped assets pass through the same overloads as the hand-made rows, so a rule made
// stricter than the shipped data allows fails here.
TEST(TableCheck, GoodTablesAndTheShippedOnesPass) {
    // The streamed part is evaluated only when the expectation fails, so the second Validate costs
    // nothing in a passing run.
    EXPECT_TRUE(TableCheck::Validate(GoodStages()).empty()) << testing::PrintToString(Describe(TableCheck::Validate(GoodStages())));
    EXPECT_TRUE(TableCheck::Validate(Vexor53::ShippedTableStageAsset().GetDataArray()).empty());
    EXPECT_TRUE(TableCheck::Validate(Vexor53::ShippedTableCharacterAsset().GetDataArray()).empty());
    EXPECT_TRUE(TableCheck::Validate(Vexor53::ShippedTableBuffAsset().GetDataArray()).empty());
}

// One edit to the good table together with the single issue it must cause.
struct StageFault {
    // Becomes the last part of the test's name, so it must be unique within the list and hold no
    // spaces or punctuation.
    const char* name;
    int row;  // 0-based; stage row+1 has mode row+1 for rows below 5
    // Gets the row by reference and changes it in the table that is then validated.
    std::function<void(TableStageJson&)> spoil;
    // Where the issue is reported, which need not be the edited field: raising
    // ENEMY_JUMP_INTERVAL_MIN to 0.6 over a maximum of 0.5 is reported at ENEMY_JUMP_INTERVAL_MAX.
    const char* column;
};

class StageFaults : public testing::TestWithParam<StageFault> {};

TEST_P(StageFaults, AreReportedAtTheirRowAndColumn) {
    const StageFault& f = GetParam();
    auto rows = GoodStages();
    f.spoil(rows[static_cast<size_t>(f.row)]);
    const auto issues = TableCheck::Validate(rows);
    // Exactly one issue is required, so a fault that also trips a second rule fails too. The
    // assertion stops the test here because issues[0] is read next.
    ASSERT_EQ(issues.size(), 1u) << testing::PrintToString(Describe(issues));
    EXPECT_EQ(issues[0].row, f.row);
    EXPECT_EQ(issues[0].column, f.column);
}

// The row picks the mode, and the mode decides which rules apply: LIMIT_TIME 0 is an issue in rows
// 1 and 3, yet the next test accepts it in row 0. A new case therefore has to name a row whose
// mode uses the field. KeyOutOfOrder puts 5 into row 3, where the key should be 4.
INSTANTIATE_TEST_SUITE_P(
    Rules, StageFaults,
    testing::Values(
        StageFault{"KeyOutOfOrder", 3, [](auto& s) { s.STAGE_INDEX = 5; }, "STAGE_INDEX"},
        StageFault{"ThemeZero", 0, [](auto& s) { s.STAGE_THEME = 0; }, "STAGE_THEME"},
        StageFault{"ThemeEight", 0, [](auto& s) { s.STAGE_THEME = 8; }, "STAGE_THEME"},
        StageFault{"ModeSix", 6, [](auto& s) { s.STAGE_MODE = 6; }, "STAGE_MODE"},
        StageFault{"NegativeReward", 2, [](auto& s) { s.STAGE_REWARD = -1; }, "STAGE_REWARD"},
        StageFault{"ChanceAboveOne", 0, [](auto& s) { s.COIN_CHANCE = 1.5f; }, "COIN_CHANCE"},
        StageFault{"NegativeDropRate", 1, [](auto& s) { s.ITEM_DROP_RATE = -0.1f; }, "ITEM_DROP_RATE"},
        StageFault{"JumpMinAboveMax", 0, [](auto& s) { s.ENEMY_JUMP_INTERVAL_MIN = 0.6f; }, "ENEMY_JUMP_INTERVAL_MAX"},
        StageFault{"ElecMinAboveMax", 3, [](auto& s) { s.ELEC_DIST_FLOOR_MIN = 4; }, "ELEC_DIST_FLOOR_MAX"},
        StageFault{"ChaserWithoutLead", 0, [](auto& s) { s.ENEMY_START_FLOOR = 0; }, "ENEMY_START_FLOOR"},
        StageFault{"ChaserNeverHops", 5, [](auto& s) { s.ENEMY_JUMP_INTERVAL_MIN = 0; }, "ENEMY_JUMP_INTERVAL_MIN"},
        StageFault{"ChaserFloorsNeverDrop", 0, [](auto& s) { s.DROP_INTERVAL = 0; }, "DROP_INTERVAL"},
        StageFault{"ChaserModelIsAPath", 0, [](auto& s) { s.SINGLE_ENEMY_MODEL = "../Fox"; }, "SINGLE_ENEMY_MODEL"},
        StageFault{"EmptyModel", 2, [](auto& s) { s.SINGLE_ENEMY_MODEL = ""; }, "SINGLE_ENEMY_MODEL"},
        StageFault{"ShepherdWithoutTime", 1, [](auto& s) { s.LIMIT_TIME = 0; }, "LIMIT_TIME"},
        StageFault{"ShepherdWithoutSheep", 1, [](auto& s) { s.ENEMY_COUNT = 0; }, "ENEMY_COUNT"},
        StageFault{"ShepherdSheepStacked", 1, [](auto& s) { s.DIST_FLOOR_ENEMIES = 0; }, "DIST_FLOOR_ENEMIES"},
        StageFault{"RaceTooManyRacers", 2, [](auto& s) { s.ENEMY_COUNT = 6; }, "ENEMY_COUNT"},
        StageFault{"RaceGoalBehindRacers", 2, [](auto& s) { s.GOAL_FLOOR = 14; }, "GOAL_FLOOR"},
        StageFault{"ElectricWithoutGoal", 3, [](auto& s) { s.GOAL_FLOOR = 0; }, "GOAL_FLOOR"},
        StageFault{"ElectricWithoutThunder", 3, [](auto& s) { s.ELEC_INTERVAL_TIME = 0; }, "ELEC_INTERVAL_TIME"},
        StageFault{"ElectricWithoutRuns", 3, [](auto& s) { s.ELEC_DIST_FLOOR_MIN = s.ELEC_DIST_FLOOR_MAX = 0; },
                   "ELEC_DIST_FLOOR_MAX"},
        StageFault{"ElectricWithoutTime", 3, [](auto& s) { s.LIMIT_TIME = 0; }, "LIMIT_TIME"},
        StageFault{"BonusWithoutGoal", 4, [](auto& s) { s.GOAL_FLOOR = 0; }, "GOAL_FLOOR"},
        StageFault{"BonusFloorsNeverDrop", 4, [](auto& s) { s.DROP_INTERVAL = 0; }, "DROP_INTERVAL"},
        StageFault{"NegativeFloatOutsideItsMode", 3, [](auto& s) { s.DROP_START_DELAY = -1; }, "DROP_START_DELAY"},
        StageFault{"NaN", 2, [](auto& s) { s.ELEC_INTERVAL_TIME = std::nanf(""); }, "ELEC_INTERVAL_TIME"}),
    [](const testing::TestParamInfo<StageFault>& info) { return std::string(info.param.name); });

// The counterpart of the fault cases: DROP_INTERVAL 0 is an issue in row 0 but accepted in row 1,
// so a zero is judged by the mode of its stage.
TEST(TableCheck, UnusedFieldsOfAModeMayBeZero) {
    auto rows = GoodStages();
    rows[3].ENEMY_JUMP_INTERVAL_MIN = rows[3].ENEMY_JUMP_INTERVAL_MAX = 0;  // Electric has no units
    rows[0].LIMIT_TIME = rows[0].GOAL_FLOOR = 0;                             // Chaser has neither
    rows[1].DROP_INTERVAL = 0;                                               // Shepherd floors never drop
    EXPECT_TRUE(TableCheck::Validate(rows).empty());
}

TEST(TableCheck, TableLevelRules) {
    auto rows = GoodStages();
    // Stages 1 to 9 remain, still in order and valid one by one, so the one issue left concerns
    // the table as a whole.
    rows.pop_back();
    auto issues = TableCheck::Validate(rows);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].row, -1);

    std::vector<TableCharacterJson> characters(10);
    for (int i = 0; i < 10; ++i) {
        characters[static_cast<size_t>(i)].CHARACTER_INDEX = i + 1;
        characters[static_cast<size_t>(i)].PRICE_TYPE = static_cast<int>(ePriceType::Gold);
        // A Gold character needs a price above 0; with it each row is fine by itself and only the
        // two table rules are broken.
        characters[static_cast<size_t>(i)].PRICE = 100;
    }
    issues = TableCheck::Validate(characters);
    ASSERT_EQ(issues.size(), 2u) << "too many rows for one-digit indices, and no Free character";
    EXPECT_EQ(issues[0].row, -1);
    EXPECT_EQ(issues[1].row, -1);
    // No rows means no Free character either, yet only one issue is reported.
    EXPECT_EQ(TableCheck::Validate(std::vector<TableCharacterJson>{}).size(), 1u);

    std::vector<TableBuffJson> buffs(1);
    // Zero is refused in this column, so it is set to keep the row itself valid and leave only the
    // missing level.
    buffs[0].LIMIT_TIME_PERCENT = 1;
    EXPECT_EQ(TableCheck::Validate(buffs).size(), 1u) << "row 0 alone has no level 1";
}

TEST(TableCheck, CharacterAndBuffRowRules) {
    auto character = [](int index, int type, int price, int b1 = 0, int b2 = 0, int b3 = 0) {
        TableCharacterJson c;
        c.CHARACTER_INDEX = index;
        c.PRICE_TYPE = type;
        c.PRICE = price;
        c.OWN_BUFF_1 = b1;
        c.OWN_BUFF_2 = b2;
        c.OWN_BUFF_3 = b3;
        return c;
    };
    // Row 0 is valid. Rows 1 and 2 have types that need a price but cost 0, row 3 has a type
    // outside 1 to 3, row 4 has key 6 where 5 is due and an own buff of 5, and row 5 has the right
    // key but names buff 1 twice.
    const auto issues = TableCheck::Validate(std::vector<TableCharacterJson>{
        character(1, 1, 0, 3), character(2, 2, 0), character(3, 3, 0), character(4, 4, 5), character(6, 1, 0, 5),
        character(6, 2, 10, 1, 1)});
    // Only row and column are compared, which leaves the wording of the messages free to change.
    std::vector<std::string> cells;
    for (const TableIssue& i : issues) cells.push_back(std::to_string(i.row) + " " + i.column);
    // The key issue of row 4 comes before the price issue of row 1: keys are reported ahead of the
    // other columns, which then follow row by row.
    EXPECT_EQ(cells, (std::vector<std::string>{"4 CHARACTER_INDEX", "1 PRICE", "2 PRICE", "3 PRICE_TYPE", "4 OWN_BUFF_1",
                                               "5 OWN_BUFF_2"}));

    std::vector<TableBuffJson> buffs(3);
    for (int i = 0; i < 3; ++i) {
        // Buff keys start at 0, while character and stage keys start at 1.
        buffs[static_cast<size_t>(i)].BUFF_INDEX = i;
        buffs[static_cast<size_t>(i)].LIMIT_TIME_PERCENT = 1;
    }
    EXPECT_TRUE(TableCheck::Validate(buffs).empty());
    // Row 1 now repeats the key of row 2. Row 2 still holds the key due at its place, so only row
    // 1 is reported.
    buffs[1].BUFF_INDEX = 2;
    buffs[2].LIMIT_TIME_PERCENT = 0;
    buffs[2].COIN_PER_GOLD_BUFF_PRICE = -5;
    // Without this the six cells of the character part would still be in the list.
    cells.clear();
    for (const TableIssue& i : TableCheck::Validate(buffs)) cells.push_back(std::to_string(i.row) + " " + i.column);
    EXPECT_EQ(cells, (std::vector<std::string>{"1 BUFF_INDEX", "2 LIMIT_TIME_PERCENT", "2 COIN_PER_GOLD_BUFF_PRICE"}));
}

}  // namespace
