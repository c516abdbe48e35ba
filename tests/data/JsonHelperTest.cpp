/*
 * Pins down the path from table text to typed rows in JsonHelper: sheet text is split into a type
 * row, header and data rows, turned into a JSON array, has its keys renamed by the naming policy,
 * is wrapped under "Items", and is then mapped onto a struct through its Fields() list. The first
 * tests take these stages one at a time, comparing exact strings, and the later ones run FromJson,
 * MapperText and ToJson as a whole. Failures are checked through eng::JsonMappingError and its
 * text, since callers depend on the place it names. The last test bounds how far the JSON may
 * outgrow its sheet.
 */
#include "data/JsonHelper.h"

#include <gtest/gtest.h>

#include "data/TableStage.h"
#include "platform/JsonMapper.h"
#include "platform/Log.h"

namespace {

using VexorLab::JsonHelper;
using ParseType = JsonHelper::ParseType;
using Policy = JsonHelper::FieldNamingPolicy;

// The name becomes part of the test's own name, so it has to be unique within the list and made of
// letters, digits or underscores. The json is compared as an exact string, so key order and number
// format count.
struct SheetCase {
    const char* name;
    std::string text;
    std::string json;
};

class ParseTabDelimitedCases : public testing::TestWithParam<SheetCase> {};

TEST_P(ParseTabDelimitedCases, GivesTheJsonArray) { EXPECT_EQ(JsonHelper::ParseTabDelimited(GetParam().text), GetParam().json); }

// Empty cells are dropped before cells meet header names, so "1\t\t3" under A, B, C gives A=1 and
// B=3, not C=3. Booleans become 1 or 0 in any letter case, and a comma counts as digit grouping
// only where it fits: "1,234" is 1234 but "1,23" stays text. The no-break-space literal is split
// before the 5 because the hex escape would otherwise take that digit in.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ParseTabDelimitedCases,
    testing::Values(
        SheetCase{"TypeRowHeaderAndOneRow",
                  "int\tint\tstring\nSTAGE_INDEX\tLIMIT_TIME\tSINGLE_ENEMY_MODEL\n1\t45\tm\n",
                  R"([{"STAGE_INDEX":1,"LIMIT_TIME":45,"SINGLE_ENEMY_MODEL":"m"}])"},
        SheetCase{"WithoutTypeRow", "STAGE_INDEX\tLIMIT_TIME\tSINGLE_ENEMY_MODEL\n1\t45\tm",
                  R"([{"STAGE_INDEX":1,"LIMIT_TIME":45,"SINGLE_ENEMY_MODEL":"m"}])"},
        SheetCase{"HeaderOnly", "A\tB\tC\n", "[]"},
        SheetCase{"TypeRowOnly", "int\tstring\n", "[]"},
        SheetCase{"Empty", "", "[]"},
        SheetCase{"BlankLinesOnly", "\n \r\n\t\n", "[]"},
        SheetCase{"Booleans", "A\tB\tC\nTRUE\tfalse\tTrUe", R"([{"A":1,"B":0,"C":1}])"},
        SheetCase{"QuoteAndSlashAreEscaped", "A\nsay \"hi\"/bye\\", R"([{"A":"say \"hi\"\/bye\\"}])"},
        SheetCase{"EmptyCellShiftsLeft", "A\tB\tC\n1\t\t3", R"([{"A":1,"B":3}])"},
        SheetCase{"ExtraCellsDropped", "A\tB\tC\n1\t2\t3\t4", R"([{"A":1,"B":2,"C":3}])"},
        SheetCase{"WindowsLineEnds", "int\tstring\r\nA\tB\r\n1\tx\r\n2\ty\r\n",
                  R"([{"A":1,"B":"x"},{"A":2,"B":"y"}])"},
        SheetCase{"NumbersInGeneralFormat", "A\tB\tC\tD\tE\n007\t0.50\t1,234\t-1e3\t+.25",
                  R"([{"A":7,"B":0.5,"C":1234,"D":-1000,"E":0.25}])"},
        SheetCase{"NotQuiteNumbersStayText", "A\tB\tC\tD\n12abc\t1,23\tNaN\tInfinity",
                  R"([{"A":"12abc","B":"1,23","C":"NaN","D":"Infinity"}])"},
        SheetCase{"TrueIsABooleanNotANumber", "A\ntrue", R"([{"A":1}])"},
        SheetCase{"CellsAndLinesAreTrimmed", "  A \t B  \n\n   1 \t  x y  \n", R"([{"A":1,"B":"x y"}])"},
        SheetCase{"NoBreakSpacesAreTrimmed", "A\n\xC2\xA0" "5\xC2\xA0", R"([{"A":5}])"},
        SheetCase{"TypeRowAfterHeaderIsData", "A\tB\nint\tstring", R"([{"A":"int","B":"string"}])"},
        SheetCase{"OnlyOneTypeRowIsSkipped", "int\nstring\tint\n1\t2", R"([{"string":1,"int":2}])"},
        SheetCase{"ShortRowWritesFewerPairs", "A\tB\tC\n1\n2\t3", R"([{"A":1},{"A":2,"B":3}])"},
        SheetCase{"QuotesInAHeaderNameStayInTheKey", "A\":5,\"Z\n1", R"([{"A\":5,\"Z":1}])"},
        SheetCase{"KoreanText", "NAME\n\xEC\x97\xAC\xEC\x9A\xB0", "[{\"NAME\":\"\xEC\x97\xAC\xEC\x9A\xB0\"}]"}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

// Turning sheet text into mapper JSON refuses what would otherwise be lost or misread,
// naming the sheet's own line and column (empty cells counted).
TEST(JsonHelper, SheetTextIsRefusedAtTheLineAndColumnOfItsFault) {
    // MapperText is stricter than ParseTabDelimited, which drops surplus cells in the
    // ExtraCellsDropped case above. Columns count blanks while names do not: in "1\t\t2\t3" the 2
    // still goes to B, and the 3 is the third value for two names, reported at column 4 where it
    // stands.
    const struct {
        const char* name;
        std::string text;
        std::string said;  // empty: accepted
    } cases[] = {
        {"sound sheet", "int\tstring\nA\tB\n1\tx\n", ""},
        {"short row", "A\tB\n1\n", ""},
        {"duplicate header", "A\t\tB\tA\n1\t2\t3\n", "line 1, column 4: the header name \"A\" is already the name of column 1"},
        {"cell beyond the header", "A\tB\n1\t2\n1\t\t2\t3\n", "line 3, column 4: a cell beyond the header's 2 names (line 1)"},
        {"control byte in a cell", "A\tB\n1\tx\x1b]0;t\n", "line 2, column 2: the cell holds the control byte 0x1B"},
        {"control byte in a header cell", "A\x07\n1\n", "line 1, column 1: the cell holds the control byte 0x07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.said.empty()) {
            EXPECT_NO_THROW(JsonHelper::MapperText(c.text, ParseType::TAB_DELIMITED, Policy::NONE));
            continue;
        }
        try {
            JsonHelper::MapperText(c.text, ParseType::TAB_DELIMITED, Policy::NONE);
            // Without this, a fault that raises no exception would pass unnoticed. It does not end
            // the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const eng::JsonMappingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
}

TEST(JsonHelper, SplitSheetKeepsLineNumbersAndTheTypeRow) {
    const auto sheet = JsonHelper::SplitSheet("\nint\tstring\nA\tB\n\n1\tx\n");
    ASSERT_TRUE(sheet.typeRow);
    EXPECT_EQ(sheet.typeRow->line, 2);
    ASSERT_TRUE(sheet.header);
    EXPECT_EQ(sheet.header->line, 3);
    EXPECT_EQ(sheet.header->cells, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0].line, 5);
}

struct RewriteCase {
    Policy policy;
    std::string in;
    std::string out;
};

class KeyRewrites : public testing::TestWithParam<RewriteCase> {};

TEST_P(KeyRewrites, RewriteKeysOnly) {
    const RewriteCase& c = GetParam();
    std::string out;
    // Each policy is tied to its own public function here, while RewriteKeyName and MapperText
    // take the policy as an argument.
    switch (c.policy) {
        case Policy::SNAKE_TO_CAMEL: out = JsonHelper::SnakeToCamel(c.in); break;
        case Policy::CAMEL_TO_SNAKE_LOWER: out = JsonHelper::CamelToSnakeLower(c.in); break;
        case Policy::CAMEL_TO_SNAKE_UPPER: out = JsonHelper::CamelToSnakeUpper(c.in); break;
        case Policy::NONE: out = c.in; break;
    }
    EXPECT_EQ(out, c.out);
}

// In the camel-to-snake cases an underscore goes before a capital that a lower-case letter
// follows. That is why "StageIndex" gains a leading underscore, "ID" becomes plain "id" and
// "coin2Gold" splits before the G. Values keep their text even when they look like keys, as "A_B"
// and "camelCase" do.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRewrites,
    testing::Values(
        RewriteCase{Policy::SNAKE_TO_CAMEL, R"([{"STAGE_INDEX":1,"COIN_CHANCE":0.5},{"STAGE_INDEX":2,"COIN_CHANCE":"A_B"}])",
                    R"([{"stageIndex":1,"coinChance":0.5},{"stageIndex":2,"coinChance":"A_B"}])"},
        RewriteCase{Policy::SNAKE_TO_CAMEL, R"({"lower_snake_key":1,"x":"v_a_l"})", R"({"lowerSnakeKey":1,"x":"v_a_l"})"},
        RewriteCase{Policy::SNAKE_TO_CAMEL, R"({"A":"say \":x"})", R"({"a":"say \":x"})"},
        RewriteCase{Policy::CAMEL_TO_SNAKE_LOWER, R"({"stageIndex":1,"StageIndex":2,"ID":3,"coin2Gold":4})",
                    R"({"stage_index":1,"_stage_index":2,"id":3,"coin2_gold":4})"},
        RewriteCase{Policy::CAMEL_TO_SNAKE_UPPER, R"({"stageIndex":1,"value":"camelCase"})",
                    R"({"STAGE_INDEX":1,"VALUE":"camelCase"})"},
        // A string value holding a quote right before a colon is read as a key as well.
        RewriteCase{Policy::CAMEL_TO_SNAKE_UPPER, R"({"k":"aBc\":x"})", R"({"K":"A_BC\":x"})"},
        RewriteCase{Policy::SNAKE_TO_CAMEL, "no keys at all", "no keys at all"}));

// Takes the bare name without quotes or colon, unlike the functions above, which look for keys
// inside a whole JSON text.
TEST(JsonHelper, RewriteKeyNameRewritesOneName) {
    EXPECT_EQ(JsonHelper::RewriteKeyName("stageIndex", Policy::CAMEL_TO_SNAKE_UPPER), "STAGE_INDEX");
    EXPECT_EQ(JsonHelper::RewriteKeyName("STAGE_INDEX", Policy::SNAKE_TO_CAMEL), "stageIndex");
    EXPECT_EQ(JsonHelper::RewriteKeyName("Stage_Index", Policy::NONE), "Stage_Index");
}

TEST(JsonHelper, LongValuesDoNotExhaustTheRegexEngine) {
    // A regex matcher that recurses for each character can run out of stack on a string this long,
    // so both a long value and a long key are tried.
    const std::string longValue(300000, 'v');
    const std::string json = "[{\"SOME_KEY\":\"" + longValue + "\",\"OTHER_KEY\":1}]";
    EXPECT_EQ(JsonHelper::SnakeToCamel(json), "[{\"someKey\":\"" + longValue + "\",\"otherKey\":1}]");
    const std::string longKey(300000, 'a');
    EXPECT_EQ(JsonHelper::CamelToSnakeUpper("{\"" + longKey + "B\":1}"), "{\"" + std::string(300000, 'A') + "B\":1}");
}

// The defaults differ from zero and from the empty string, so a field the JSON left out can be
// told from one that was read as 0 or "".
struct Row {
    int STAGE_INDEX = -1;
    float COIN_CHANCE = -1;
    std::string NAME = "none";
    // Pairs each JSON name with its member. ToJson writes the fields in this order, which the
    // exact strings below rely on.
    static auto Fields() {
        return std::tuple{eng::JsonField{"STAGE_INDEX", &Row::STAGE_INDEX}, eng::JsonField{"COIN_CHANCE", &Row::COIN_CHANCE},
                          eng::JsonField{"NAME", &Row::NAME}};
    }
};

TEST(JsonHelper, FromJsonReadsArraysWrappedObjectsAndSheetText) {
    // Keys without a matching field, such as EXTRA, are ignored, and fields without a key keep
    // their defaults.
    auto rows = JsonHelper::FromJson<Row>(R"([{"STAGE_INDEX":3,"COIN_CHANCE":0.5,"EXTRA":true},{"NAME":"x"}])");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].STAGE_INDEX, 3);
    EXPECT_EQ(rows[0].COIN_CHANCE, 0.5f);
    EXPECT_EQ(rows[0].NAME, "none");
    EXPECT_EQ(rows[1].STAGE_INDEX, -1);
    EXPECT_EQ(rows[1].NAME, "x");

    rows = JsonHelper::FromJson<Row>(R"({"Items":[{"STAGE_INDEX":4}]})");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].STAGE_INDEX, 4);

    rows = JsonHelper::FromJson<Row>("int\tfloat\nSTAGE_INDEX\tCOIN_CHANCE\n7\t0.25\n", ParseType::TAB_DELIMITED);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].STAGE_INDEX, 7);
    EXPECT_EQ(rows[0].COIN_CHANCE, 0.25f);

    // Renaming happens before mapping: the header stageIndex becomes STAGE_INDEX and only then
    // matches the field. The whole number 1 is also accepted for a float field.
    rows = JsonHelper::FromJson<Row>("stageIndex\tcoinChance\n8\t1\n", ParseType::TAB_DELIMITED,
                                     Policy::CAMEL_TO_SNAKE_UPPER);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].STAGE_INDEX, 8);
    EXPECT_EQ(rows[0].COIN_CHANCE, 1.0f);
}

TEST(JsonHelper, MapperTextIsWhatTheMapperGets) {
    EXPECT_EQ(JsonHelper::MapperText("A\n1", ParseType::TAB_DELIMITED, Policy::NONE), R"({"Items":[{"A":1}]})");
    EXPECT_EQ(JsonHelper::MapperText("STAGE_INDEX\n1", ParseType::TAB_DELIMITED, Policy::SNAKE_TO_CAMEL),
              R"({"Items":[{"stageIndex":1}]})");
    EXPECT_EQ(JsonHelper::MapperText(R"({"Items":[]})", ParseType::JSON, Policy::NONE), R"({"Items":[]})");
    // Only a text that is exactly an array is wrapped.
    EXPECT_EQ(JsonHelper::MapperText("[1]\n", ParseType::JSON, Policy::NONE), "[1]\n");
}

TEST(JsonHelper, FromJsonFailureOnAnArrayIsLoggedWithTheMappedTextAndThrown) {
    std::vector<std::string> logged;
    // Log output goes into this local vector until Capture(nullptr) below, which has to come
    // before the vector goes out of scope.
    eng::Log::Capture(&logged);
    try {
        JsonHelper::FromJson<Row>(R"([{"STAGE_INDEX":1},{"STAGE_INDEX":"two"}])");
        ADD_FAILURE() << "no error";
    } catch (const eng::JsonMappingError& e) {
        // The path includes the "Items" wrapper although the input was a bare array, and its index
        // counts from zero, so the second element is 1.
        EXPECT_EQ(e.pathText(), "Items[1].STAGE_INDEX");
        EXPECT_EQ(e.index(), 1);
        EXPECT_EQ(e.field(), "STAGE_INDEX");
    }
    // This text starts and ends like an array, so it is wrapped and fails only in the mapper,
    // adding the second log entry counted below.
    EXPECT_THROW(JsonHelper::FromJson<Row>("[{]"), eng::JsonMappingError);
    eng::Log::Capture(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Exception : Items[1].STAGE_INDEX: expected a whole number"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("\n\n{\"Items\":[{\"STAGE_INDEX\":1},{\"STAGE_INDEX\":\"two\"}]}"), std::string::npos);
}

TEST(JsonHelper, FromJsonOfTextThatIsNoJsonThrows) {
    // The last text is a sound array, but its trailing newline keeps it from being wrapped, so the
    // mapper meets an array where it needs an object.
    for (const char* text : {"", "not json", "{\"Items\":5}", "[1,2]\n"})
        EXPECT_THROW(JsonHelper::FromJson<Row>(text), eng::JsonMappingError) << text;
    // An object without "Items" counts as no rows, not as an error.
    EXPECT_TRUE(JsonHelper::FromJson<Row>("{}").empty());
}

TEST(JsonHelper, ToJsonWritesRecordsAndBareArrays) {
    Row row;
    row.STAGE_INDEX = 2;
    row.COIN_CHANCE = 0.1f;
    EXPECT_EQ(JsonHelper::ToJson(row), R"({"STAGE_INDEX":2,"COIN_CHANCE":0.1,"NAME":"none"})");
    // Arrays are written bare, without the "Items" wrapper that reading adds. A whole float keeps
    // its ".0", and 0.1f is written as 0.1 yet reads back as the same float.
    EXPECT_EQ(JsonHelper::ToJson(std::vector<Row>{row, Row{}}),
              R"([{"STAGE_INDEX":2,"COIN_CHANCE":0.1,"NAME":"none"},{"STAGE_INDEX":-1,"COIN_CHANCE":-1.0,"NAME":"none"}])");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<Row>{row}, true),
              "[\n    {\n        \"STAGE_INDEX\": 2,\n        \"COIN_CHANCE\": 0.1,\n        \"NAME\": \"none\"\n    }\n]");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<Row>{}), "[]");
    const auto back = JsonHelper::FromJson<Row>(JsonHelper::ToJson(std::vector<Row>{row}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].COIN_CHANCE, 0.1f);
}

TEST(JsonHelper, SheetTextOfTheStageTableFillsStageRows) {
    const std::string sheet =
        "int\tint\tint\tfloat\tstring\tfloat\n"
        "STAGE_INDEX\tSTAGE_MODE\tGOAL_FLOOR\tDROP_INTERVAL\tSINGLE_ENEMY_MODEL\tCOIN_CHANCE\n"
        "1\t1\t0\t0.45\tFox\t0.2\n"
        "2\t4\t30\t0\tWolf\t0.25\n";
    const auto rows = JsonHelper::FromJson<Vexor53::TableStageJson>(sheet, ParseType::TAB_DELIMITED);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].STAGE_INDEX, 2);
    EXPECT_EQ(rows[1].STAGE_MODE, 4);
    EXPECT_EQ(rows[1].GOAL_FLOOR, 30);
    EXPECT_EQ(rows[0].DROP_INTERVAL, 0.45f);
    EXPECT_EQ(rows[1].SINGLE_ENEMY_MODEL, "Wolf");
    EXPECT_EQ(rows[1].COIN_CHANCE, 0.25f);
    // The sheet has no LIMIT_TIME column, so the field keeps its default.
    EXPECT_EQ(rows[1].LIMIT_TIME, 0);
}

}  // namespace

namespace {

// The JSON of a sheet repeats each header name on every row: a long name over many short
// rows is refused before it is built, while an ordinary sheet of any length converts.
TEST(JsonHelperGrowth, SheetsWhoseJsonWouldOutgrowThemAreRefused) {
    std::string ordinary = "STAGE_INDEX\tLIMIT_TIME\tSINGLE_ENEMY_MODEL\n";
    for (int i = 1; i <= 20000; ++i) ordinary += std::to_string(i) + "\t45\tFox\n";
    const std::string json = VexorLab::JsonHelper::ParseTabDelimited(ordinary);
    // The expected last row with its closing bracket is 65 characters long, so finding it at size
    // - 65 proves the text ends there and no row was cut off. A row such as this grows about
    // fivefold, from 13 bytes to 65.
    EXPECT_EQ(json.rfind("{\"STAGE_INDEX\":20000,\"LIMIT_TIME\":45,\"SINGLE_ENEMY_MODEL\":\"Fox\"}]"),
              json.size() - 65);

    // The sheet is 4001 + 10000 * 2 = 24001 bytes, but each row would repeat the 4000-byte name,
    // giving about 40 MB, well over a thousand times its size.
    std::string wide = std::string(4000, 'K') + "\n";
    for (int i = 0; i < 10000; ++i) wide += "1\n";
    try {
        VexorLab::JsonHelper::ParseTabDelimited(wide);
        FAIL() << "a sheet of " << wide.size() << " bytes turned into some 40 MB of JSON";
    } catch (const eng::JsonMappingError& e) {
        EXPECT_NE(e.reason().find("times its own size"), std::string::npos) << e.reason();
    }
}

}  // namespace
