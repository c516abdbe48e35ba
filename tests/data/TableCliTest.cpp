/*
 * Exercises the table commands (check, import and parse) both by calling RunTableCheck and
 * RunTableImport with string streams and by running the built program with real arguments. The
 * direct calls inspect the output and error text, while the program runs also cover option parsing
 * and exit codes: 0 for success, 1 for bad input, 2 for a wrong command line. The shipped sheets
 * and their JSON assets serve as the reference, and tests that need altered or faulty tables write
 * them under the test's own directory.
 */
#include "app/TableCli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/ProgramFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = STAIRHOP_ASSET_DIR;

class TableCli : public ProgramFixture {
protected:
    TableCli() : ProgramFixture("stairhop_table_cli") {}
};

TEST_F(TableCli, TheShippedTablesPassTheCheck) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTableCheck((kAssets / "tables").string(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("TableStage: "), std::string::npos);
    EXPECT_NE(out.str().find("TableCharacter: "), std::string::npos);
    EXPECT_NE(out.str().find("TableBuff: "), std::string::npos);

    // The same check once more through the executable, so that the argument handling in front of
    // RunTableCheck is covered too.
    const ProgramRun run = Program({"table", "check", (kAssets / "tables").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(TableCli, ImportOfEachShippedSheetReproducesItsAssetFile) {
    for (const char* kind : {"stage", "character", "buff"}) {
        std::string name = kind;
        // Turns "stage" into "Stage" to form TableStage.tsv and TableStageAsset.json. The
        // arithmetic relies on the first letter being lower-case ASCII.
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        std::ostringstream out, err;
        TableSourceOptions options;
        options.file = (kAssets / "tables" / ("Table" + name + ".tsv")).string();
        ASSERT_EQ(RunTableImport(kind, options, out, err), 0) << err.str();
        // The comparison is exact, white space included, so a sheet and its asset file have to
        // change together.
        EXPECT_EQ(out.str(), ReadAll(kAssets / "data" / ("Table" + name + "Asset.json"))) << kind;
    }
}

TEST_F(TableCli, ParsePrintsWhatTheMapperGets) {
    // No --parse option is given, so the file is read as tab-delimited. The type row leaves no
    // trace in the output, and 0.50 is printed as 0.5.
    const fs::path sheet = File("s.tsv", "int\tfloat\nSTAGE_INDEX\tCOIN_CHANCE\n1\t0.50\n");
    ProgramRun run = Program({"table", "parse", sheet.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"Items\":[{\"STAGE_INDEX\":1,\"COIN_CHANCE\":0.5}]}\n");
    run = Program({"table", "parse", "--naming", "snake-to-camel", sheet.string()});
    EXPECT_EQ(run.out, "{\"Items\":[{\"stageIndex\":1,\"coinChance\":0.5}]}\n");
    // MapperText wraps only a text that is exactly an array, yet this file ends in two newlines
    // and still comes out wrapped, so the command has to remove them first. The space after the
    // colon survives because JSON input has its keys renamed without being written anew.
    const fs::path json = File("s.json", "[{\"stageIndex\": 2}]\n\n");
    run = Program({"table", "parse", "--parse", "json", "--naming", "camel-to-snake-upper", json.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"Items\":[{\"STAGE_INDEX\": 2}]}\n");
    // Text the mapper cannot read is still shown, and the problem is reported.
    const fs::path broken = File("b.json", "[{\"a\":}]");
    run = Program({"table", "parse", "--parse", "json", broken.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "{\"Items\":[{\"a\":}]}\n");
    EXPECT_NE(run.err.find("b.json: malformed JSON"), std::string::npos) << run.err;
    // A header cell holding quotes stays one key; a repeated one is refused where it stands.
    run = Program({"table", "parse", File("q.tsv", "A\":5,\"Z\n1\n").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\"Items\":[{\"A\\\":5,\\\"Z\":1}]}\n");
    run = Program({"table", "parse", File("d.tsv", "A\tA\n1\t2\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("d.tsv: line 1, column 2: the header name \"A\" is already"), std::string::npos) << run.err;
}

TEST_F(TableCli, ImportPrintsTheAssetOrTheProblems) {
    const std::string header = "CHARACTER_INDEX\tPRICE_TYPE\tPRICE\tOWN_BUFF_1\tOWN_BUFF_2\tOWN_BUFF_3\n";
    const fs::path good = File("c.tsv", header + "1\t1\t0\t3\t0\t0\n");
    ProgramRun run = Program({"table", "import", "--kind", "character", good.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"key\": \"TableCharacter\""), std::string::npos);
    EXPECT_EQ(run.err, "");

    const fs::path bad = File("bad.tsv", header + "1\t1\t0\t3\t0\t0\n2\tGold\t10\t0\t0\t0\n");
    run = Program({"table", "import", "--kind", "character", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    // The first row is sound, but one bad row withholds the whole asset, so redirected output
    // cannot end up holding half a table.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "stairhop table import: " + bad.string() +
                           ": line 3 (row 2), column PRICE_TYPE: expected a whole number, got the text \"Gold\"\n");
}

TEST_F(TableCli, BadInputExitsWithOneAndUsageErrorsWithTwo) {
    const fs::path empty = File("empty.tsv", "");
    // A well-formed sheet that exists, so in the usage cases only the command line can be at
    // fault. Its column A belongs to no stage table, which gives the "unknown column" case.
    const fs::path sheet = File("s.tsv", "A\n1\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Looked for anywhere in the error output. An empty string is found in any text, so the
        // last case checks the exit code alone.
        const char* errorMentions;
    };
    for (const Case& c : std::vector<Case>{
             {{"table", "import", "--kind", "stage", (dir / "absent.tsv").string()}, 1, "absent.tsv: no such file"},
             // A path with a quote and a space reaches the program as one argument.
             {{"table", "import", "--kind", "stage", (dir / "it's absent.tsv").string()}, 1, "it's absent.tsv: no such file"},
             {{"table", "import", "--kind", "stage", dir.string()}, 1, "not a regular file"},
             {{"table", "import", "--kind", "buff", empty.string()}, 1, "empty.tsv: the file is empty"},
             {{"table", "parse", empty.string()}, 1, "empty.tsv: the file is empty"},
             {{"table", "import", "--kind", "stage", sheet.string()}, 1, "unknown column"},
             {{"table", "check", (dir / "nowhere").string()}, 1, "not a directory"},
             {{"table", "check", dir.string()}, 1, "TableStage.tsv: no such file"},
             {{"table", "import", "--kind", "level", sheet.string()}, 2, "--kind"},
             {{"table", "import", sheet.string()}, 2, "--kind"},
             {{"table", "import", "--kind", "stage"}, 2, "FILE"},
             {{"table", "parse", "--parse", "xml", sheet.string()}, 2, "--parse"},
             {{"table", "parse", "--naming", "kebab", sheet.string()}, 2, "--naming"},
             {{"table"}, 2, "subcommand"},
             {{"table", "parse", sheet.string(), "extra"}, 2, ""},
         }) {
        const ProgramRun run = Program(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.args) << "\n" << run.err;
        EXPECT_NE(run.err.find(c.errorMentions), std::string::npos) << testing::PrintToString(c.args) << "\n" << run.err;
    }
}

TEST_F(TableCli, CheckFindsASheetThatNoLongerMatchesTheBuiltInAsset) {
    // The sheets are copied so that the edit below leaves the shipped ones alone.
    fs::create_directories(dir / "tables");
    for (const char* sheet : {"TableStage.tsv", "TableCharacter.tsv", "TableBuff.tsv"})
        fs::copy_file(kAssets / "tables" / sheet, dir / "tables" / sheet);
    // Stage 3's reward goes up by one.
    std::string stages = ReadAll(dir / "tables" / "TableStage.tsv");
    std::istringstream lines(stages);
    std::string line, edited;
    while (std::getline(lines, line)) {
        // The tab is part of the match, so stage 30 or 31 is not taken for stage 3.
        if (line.rfind("3\t", 0) == 0) {
            // The reward is taken to be the last column. A column added after STAGE_REWARD would
            // be raised in its place, and the expected 130 against 131 would no longer hold.
            const size_t lastTab = line.rfind('\t');
            line = line.substr(0, lastTab + 1) + std::to_string(std::stoi(line.substr(lastTab + 1)) + 1);
        }
        // getline drops the line end, so it is put back.
        edited += line + "\n";
    }
    WriteAll(dir / "tables" / "TableStage.tsv", edited);
    // A copy of the assets beside the sheets is compared too.
    fs::create_directories(dir / "data");
    fs::copy_file(kAssets / "data" / "TableBuffAsset.json", dir / "data" / "TableBuffAsset.json");
    // Valid JSON of the wrong shape, which has to be reported as a problem with this file while
    // the other tables are still compared.
    WriteAll(dir / "data" / "TableCharacterAsset.json", "{\"datas\": 5}");

    std::ostringstream out, err;
    // A single run has to report both the stage and the character problem, so the check may not
    // stop at the first one it finds.
    EXPECT_EQ(RunTableCheck((dir / "tables").string(), out, err), 1);
    const std::string problems = err.str();
    EXPECT_NE(problems.find("built-in TableStageAsset.json: row 3, column STAGE_REWARD: 130 where " +
                            (dir / "tables" / "TableStage.tsv").string() + " builds 131"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("TableCharacterAsset.json: datas: expected an array"), std::string::npos) << problems;
    EXPECT_EQ(problems.find("TableBuff"), std::string::npos) << "the buff table still matches";
    EXPECT_NE(out.str().find("TableBuff: "), std::string::npos);
}

TEST_F(TableCli, CheckReportsInvalidValuesInTheSheet) {
    fs::create_directories(dir / "tables");
    for (const char* sheet : {"TableStage.tsv", "TableCharacter.tsv"})
        fs::copy_file(kAssets / "tables" / sheet, dir / "tables" / sheet);
    WriteAll(dir / "tables" / "TableBuff.tsv", "BUFF_INDEX\tFREEZE_TIME\n0\t2\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunTableCheck((dir / "tables").string(), out, err), 1);
    EXPECT_NE(err.str().find("TableBuff.tsv: line 1 (header): column FREEZE_BUFF_PRICE is missing"), std::string::npos)
        << err.str();
}

}  // namespace
