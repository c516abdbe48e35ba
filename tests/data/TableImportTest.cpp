/*
 * Hands sheets and JSON to TableImport as strings and compares either the rows it returns or the
 * problems it throws. ProblemsOf turns a thrown TableImportError into a plain list, so most
 * failure tests come down to comparing messages. Those messages carry the source name, line, row
 * and column, and their wording is part of what is tested. The character table serves all tests,
 * and the last one loads the text made by AssetText back into an asset to show that the rows
 * survive.
 */
#include "data/TableImport.h"

#include <gtest/gtest.h>

namespace {

using Vexor53::TableImport;
using Vexor53::TableImportError;
using ParseType = TableImport::ParseType;
using Policy = TableImport::FieldNamingPolicy;

const std::string kTypes = "int\tint\tint\tint\tint\tint\n";
const std::string kHeader = "CHARACTER_INDEX\tPRICE_TYPE\tPRICE\tOWN_BUFF_1\tOWN_BUFF_2\tOWN_BUFF_3\n";
// Both rows also satisfy the value rules: the keys run 1, 2, the first character has type 1 and
// costs nothing, and the second has a price.
const std::string kRows = "1\t1\t0\t3\t0\t0\n2\t2\t500\t1\t2\t0\n";

// Returns the problems, or an empty list when the import succeeds. The source is always named
// "chars.tsv", for JSON too, which is why the expected messages begin with it. Any other exception
// passes through and fails the test.
std::vector<std::string> ProblemsOf(const std::string& source, ParseType type = ParseType::TAB_DELIMITED,
                                    Policy policy = Policy::NONE) {
    try {
        TableImport::CharacterRows(source, type, policy, "chars.tsv");
    } catch (const TableImportError& e) {
        return e.problems();
    }
    return {};
}

TEST(TableImport, ReadsAGoodSheet) {
    const auto rows = TableImport::CharacterRows(kTypes + kHeader + kRows, ParseType::TAB_DELIMITED, Policy::NONE, "c.tsv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].PRICE, 500);
    EXPECT_EQ(rows[1].OWN_BUFF_2, 2);
    // A byte-order mark, Windows line ends and a missing type row are all fine.
    const auto again = TableImport::CharacterRows("\xEF\xBB\xBF" + kHeader + "1\t1\t0\t3\t0\t0\r\n2\t2\t500\t1\t2\t0\r\n",
                                                  ParseType::TAB_DELIMITED, Policy::NONE, "c.tsv");
    // Equal rows show that neither extra leaves a trace: a mark kept on the first header would
    // make that column unknown, and a carriage return kept on the last cell would spoil its
    // number.
    EXPECT_EQ(again, rows);
}

// A faulty sheet and everything that must be said about it.
struct BadSheet {
    const char* name;
    std::string source;
    // The complete list in its order, so a missing problem, an additional one or a changed word
    // fails the case.
    std::vector<std::string> problems;
};

class BadSheets : public testing::TestWithParam<BadSheet> {};

TEST_P(BadSheets, AreRefusedNamingFileRowAndColumn) { EXPECT_EQ(ProblemsOf(GetParam().source), GetParam().problems); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSheets,
    testing::Values(
        BadSheet{"Empty", "", {"chars.tsv: the file is empty"}},
        BadSheet{"BlankLines", "\n  \r\n", {"chars.tsv: the file is empty"}},
        BadSheet{"TypeRowOnly", kTypes, {"chars.tsv: no header row after the type row"}},
        BadSheet{"UnknownAndMissingColumn",
                 "CHARACTER_INDEX\tPRICE_TYP\tPRICE\tOWN_BUFF_1\tOWN_BUFF_2\tOWN_BUFF_3\n1\t1\t0\t0\t0\t0\n",
                 {"chars.tsv: line 1 (header), column \"PRICE_TYP\": unknown column",
                  "chars.tsv: line 1 (header): column PRICE_TYPE is missing"}},
        BadSheet{"DuplicateColumn", "CHARACTER_INDEX\tPRICE_TYPE\tPRICE\tPRICE\tOWN_BUFF_1\tOWN_BUFF_2\tOWN_BUFF_3\n",
                 {"chars.tsv: line 1 (header), column \"PRICE\": the column appears twice"}},
        BadSheet{"TypeRowDisagrees", "int\tint\tfloat\tint\tint\tint\n" + kHeader + kRows,
                 {"chars.tsv: line 1 (type row), column PRICE: type \"float\" where the column holds int"}},
        BadSheet{"TypeRowTooShort", "int\tint\n" + kHeader + kRows, {"chars.tsv: line 1 (type row): 2 types for 6 columns"}},
        BadSheet{"EmptyCellShiftsTheRow", kTypes + kHeader + "1\t1\t0\t3\t0\t0\n2\t2\t\t1\t2\t0\n",
                 {"chars.tsv: line 4 (row 2): 5 cells for 6 columns; column OWN_BUFF_3 onward gets no value (an empty "
                  "cell shifts the cells after it to the left)"}},
        BadSheet{"ExtraCell", kTypes + kHeader + "1\t1\t0\t3\t0\t0\t9\n",
                 {"chars.tsv: line 3 (row 1): 7 cells for 6 columns; the cells after column OWN_BUFF_3 belong to no column"}},
        BadSheet{"TextInANumberColumn", kTypes + kHeader + "1\t1\t0\t3\t0\t0\n\n2\t2\tfive\t1\t2\t0\n",
                 {"chars.tsv: line 5 (row 2), column PRICE: expected a whole number, got the text \"five\""}},
        BadSheet{"FractionInAnIntColumn", kTypes + kHeader + "1\t1\t0.5\t3\t0\t0\n",
                 {"chars.tsv: line 3 (row 1), column PRICE: expected a whole number, got the number 0.5"}},
        BadSheet{"OutOfRangeValue", kTypes + kHeader + "1\t1\t0\t3\t0\t0\n2\t7\t500\t1\t2\t0\n",
                 {"chars.tsv: line 4 (row 2), column PRICE_TYPE: 7 is outside 1 to 3"}},
        BadSheet{"KeysWithAGap", kTypes + kHeader + "1\t1\t0\t3\t0\t0\n3\t2\t500\t1\t2\t0\n",
                 {"chars.tsv: line 4 (row 2), column CHARACTER_INDEX: 3 where 2 is expected (keys run from 1 in order, "
                  "without gaps)"}}),
    [](const testing::TestParamInfo<BadSheet>& info) { return std::string(info.param.name); });

TEST(TableImport, EveryBadCellIsReportedButTheListIsCapped) {
    std::string sheet = kHeader;
    // Each of the 80 rows has one bad cell, the x under PRICE_TYPE, which makes 80 problems.
    for (int i = 1; i <= 80; ++i) sheet += std::to_string(i) + "\tx\t0\t0\t0\t0\n";
    const auto problems = ProblemsOf(sheet);
    // The first 50 are listed, and a 51st entry stands for the remaining 80 - 50 = 30.
    ASSERT_EQ(problems.size(), 51u);
    EXPECT_EQ(problems.back(), "... and 30 more problems");
}

TEST(TableImport, NamingPolicyAppliesToHeadersAndMessagesShowThemAsWritten) {
    const std::string camel = "characterIndex\tpriceType\tprice\townBuff1\townBuff2\townBuff3\n";
    // "ownBuff1" becomes OWN_BUFF1: a digit after a small letter starts no word.
    auto problems = ProblemsOf(camel + "1\t1\t0\t0\t0\t0\n", ParseType::TAB_DELIMITED, Policy::CAMEL_TO_SNAKE_UPPER);
    // The list has to hold something before its first entry is read. Only that entry is compared,
    // since the other own-buff columns fail in the same way.
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "chars.tsv: line 1 (header), column \"ownBuff1\" (read as \"OWN_BUFF1\"): unknown column");

    // Names in small snake case work under the same policy. Their underscore before the digit is
    // kept, so own_buff_1 becomes OWN_BUFF_1, the name that "ownBuff1" does not reach.
    const std::string snake = "character_index\tprice_type\tprice\town_buff_1\town_buff_2\town_buff_3\n";
    const auto rows = TableImport::CharacterRows(snake + "1\t1\t0\t3\t0\t0\n", ParseType::TAB_DELIMITED,
                                                 Policy::CAMEL_TO_SNAKE_UPPER, "c.tsv");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].OWN_BUFF_1, 3);
    problems = ProblemsOf(snake + "1\tone\t0\t3\t0\t0\n", ParseType::TAB_DELIMITED, Policy::CAMEL_TO_SNAKE_UPPER);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "chars.tsv: line 2 (row 1), column price_type: expected a whole number, got the text \"one\"");
}

// One valid row with all six columns, without the brackets, so the tests can wrap it either way.
const std::string kJsonRow0 = R"({"CHARACTER_INDEX":1,"PRICE_TYPE":1,"PRICE":0,"OWN_BUFF_1":3,"OWN_BUFF_2":0,"OWN_BUFF_3":0})";

TEST(TableImport, ReadsJsonArraysAndWrappedArrays) {
    auto rows = TableImport::CharacterRows("[" + kJsonRow0 + "]\n", ParseType::JSON, Policy::NONE, "c.json");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].OWN_BUFF_1, 3);
    // Leading spaces before the object are accepted as well.
    rows = TableImport::CharacterRows("  {\"Items\":[" + kJsonRow0 + "]}", ParseType::JSON, Policy::NONE, "c.json");
    EXPECT_EQ(rows.size(), 1u);
}

TEST(TableImport, BadJsonIsRefusedNamingRowAndColumn) {
    struct Case {
        std::string source;
        // Only the start of the expected message, because the JSON parser's own words follow the
        // position.
        std::string problem;
    };
    for (const Case& c : {
             Case{"[\n  {\"CHARACTER_INDEX\": 1,\n   \"PRICE\" 0}\n]",
                  "chars.tsv: malformed JSON: parse error at line 3, column 12: "},
             Case{"{\"rows\":[]}", "chars.tsv: expected a JSON array of rows, or an object whose \"Items\" is that array"},
             Case{"[5]", "chars.tsv: row 1: expected an object, got the number 5"},
             Case{R"([{"CHARACTER_INDEX":1,"PRICE_TYPE":1,"PRICE":0,"OWN_BUFF_1":3,"OWN_BUFF_2":0}])",
                  "chars.tsv: row 1, column OWN_BUFF_3: missing"},
             Case{R"([{"CHARACTER_INDEX":1,"PRICE_TYPE":1,"PRICE":0,"OWN_BUFF_1":3,"OWN_BUFF_2":0,"OWN_BUFF_3":0,"X":1}])",
                  "chars.tsv: row 1, column \"X\": unknown column"},
             Case{R"([{"CHARACTER_INDEX":1,"PRICE_TYPE":true,"PRICE":0,"OWN_BUFF_1":3,"OWN_BUFF_2":0,"OWN_BUFF_3":0}])",
                  "chars.tsv: row 1, column PRICE_TYPE: expected a whole number, got true"},
             Case{"[]", "chars.tsv: the character table has no rows"},
         }) {
        const auto problems = ProblemsOf(c.source, ParseType::JSON);
        ASSERT_FALSE(problems.empty()) << c.source;
        // Cuts the message to the length of the expected start before comparing; a shorter message
        // is taken whole and fails.
        EXPECT_EQ(problems[0].substr(0, c.problem.size()), c.problem);
    }
}

TEST(TableImport, AssetTextIsASavedAssetOfTheRows) {
    // The rows are given without a type row, which AssetText accepts just as CharacterRows does.
    const std::string text = TableImport::AssetText(Vexor53::TableKind::Character, kHeader + kRows,
                                                    ParseType::TAB_DELIMITED, Policy::NONE, "c.tsv");
    Vexor53::TableCharacterAsset asset;
    asset.LoadText(text);
    EXPECT_EQ(asset.key, "TableCharacter");
    EXPECT_EQ(asset.sourceType, VexorLab::DataAssetBase::SourceType::TEXT_ASSET);
    // Importing the same text directly gives the reference, so a value lost or changed on the way
    // through the saved text shows up here.
    EXPECT_EQ(asset.GetDataArray(),
              TableImport::CharacterRows(kHeader + kRows, ParseType::TAB_DELIMITED, Policy::NONE, "c.tsv"));
}

}  // namespace
