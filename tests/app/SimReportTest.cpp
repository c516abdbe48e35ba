/*
 * Runs the program's `sim` command with `--report` and checks the CSV files, the HTML page, the
 * exit codes and the messages it leaves behind, then checks the figures behind the report by
 * calling its functions directly. The command tests share a fixture: each writes below the
 * fixture's folder, reads the results back as text, and turns CSV text into maps so that cells are
 * found by column name. Tests that compare two table sets first write an edited copy of the stage
 * sheet and pass its folder to `--compare`. The plain tests at the end need no output folder; they
 * feed in hand-made numbers, or start a headless stage from the shipped tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/commands/HeadlessStage.h"
#include "app/report/BalanceFigures.h"
#include "app/report/BalanceRuns.h"
#include "app/report/ReportTables.h"
#include "data/GameDataManager.h"
#include "tests/support/ProgramFixture.h"

namespace {

// The rows of a CSV file (without its header) as maps from column to text.
std::vector<std::map<std::string, std::string>> CsvRows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> head;
    std::vector<std::map<std::string, std::string>> rows;
    // Splits at every comma and knows no quoting, so a cell must not contain a comma itself. An
    // empty cell at the very end of a line is dropped: "1,2," gives two cells.
    const auto split = [](const std::string& l) {
        std::vector<std::string> cells;
        std::stringstream s(l);
        std::string cell;
        while (std::getline(s, cell, ',')) cells.push_back(cell);
        return cells;
    };
    while (std::getline(in, line)) {
        // A blank line ends the table, so whatever follows it in the same text is not read as
        // rows.
        if (line.empty()) break;
        if (head.empty()) {
            head = split(line);
            continue;
        }
        const auto cells = split(line);
        std::map<std::string, std::string> row;
        // The shorter of header and row sets the limit. A short row simply lacks its last columns,
        // and a test's at() on one of them throws instead of comparing an empty text.
        for (size_t i = 0; i < head.size() && i < cells.size(); ++i) row[head[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Adds the editing of table sheets to ProgramFixture. The tests build all their output paths on
// dir, which also holds the edited sheets.
class SimReportCli : public ProgramFixture {
protected:
    SimReportCli() : ProgramFixture("stairhop_sim_report") {}

    // A copy of the shipped stage sheet with STAGE_REWARD of some stages multiplied.
    std::filesystem::path EditedTables(const std::map<int, int>& rewardFactor) const {
        std::istringstream in(ReadAll(std::filesystem::path(STAIRHOP_SOURCE_DIR) / "assets/tables/TableStage.tsv"));
        std::string out, line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            // The first two lines are copied as they stand. From the third on, the text before the
            // first tab is the stage number and the text after the last tab is the reward, so the
            // reward must stay the last column. With the map {3, 5} a stage 3 line ending in 20
            // would end in 100. A blank line down here would make std::stoi throw.
            if (++lineNo > 2) {
                const size_t tab = line.find('\t');
                const auto factor = rewardFactor.find(std::stoi(line.substr(0, tab)));
                const size_t last = line.rfind('\t');
                if (factor != rewardFactor.end())
                    line = line.substr(0, last + 1) + std::to_string(std::stoi(line.substr(last + 1)) * factor->second);
            }
            out += line + "\n";
        }
        const auto tables = dir / "tables";
        std::filesystem::create_directories(tables);
        // The folder holds this one sheet only, and the compare tests expect the program to accept
        // such a partial set.
        WriteAll(tables / "TableStage.tsv", out);
        return tables;
    }
};

// The report plays every bot on the sim's seeds: each bot's figures are what `sim --bot`
// prints, and the charts' numbers are drawn from the same runs.
TEST_F(SimReportCli, TheReportsNumbersAreTheSimsForTheSameSeeds) {
    struct Case {
        const char* stages;
        const char* runs;
        const char* seed;
        const char* player;
    };
    // The seed also names the output folder below, so two cases must not share one. Each case
    // names a different player bot, which takes the gold check through all three.
    const Case cases[] = {
        {"1-3", "4", "1", "human"},
        {"9-11", "3", "77", "perfect"},
        {"30-32", "2", "5", "random"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stages ") + c.stages + " seed " + c.seed);
        const auto out = dir / (std::string("report-") + c.seed);
        const ProgramRun report = Program({"sim", "--report", out.string(), "--stages", c.stages, "--runs", c.runs,
                                           "--seed", c.seed, "--bot", c.player, "--buff-runs", "1", "--jobs", "3"});
        ASSERT_EQ(report.exitCode, 0) << report.err;
        for (const char* bot : {"perfect", "human", "random"}) {
            const ProgramRun sim = Program(
                {"sim", "--format", "csv", "--stages", c.stages, "--runs", c.runs, "--seed", c.seed, "--bot", bot});
            ASSERT_EQ(sim.exitCode, 0) << sim.err;
            // The whole file is compared with the sim's standard output, so header, column order
            // and number format must agree as well as the values.
            EXPECT_EQ(ReadAll(out / (std::string("sim_") + bot + ".csv")), sim.out) << bot;

            // The win-rate chart counts the same wins.
            std::map<std::string, std::string> simWins;
            for (const auto& row : CsvRows(sim.out)) simWins[row.at("stage")] = row.at("wins");
            // Counts the rows compared. Without it a win_rate.csv that lacked this bot would pass,
            // because the loop would check nothing. A stage the sim did not print gives an empty
            // text from operator[] and fails the comparison.
            int matched = 0;
            for (const auto& row : CsvRows(ReadAll(out / "win_rate.csv"))) {
                if (row.at("bot") != bot) continue;
                EXPECT_EQ(row.at("wins"), simWins[row.at("stage")]) << bot << " stage " << row.at("stage");
                ++matched;
            }
            EXPECT_EQ(matched, static_cast<int>(simWins.size())) << bot;

            if (std::string(bot) != c.player) continue;
            // The gold charts are the player bot's: its gold per run is the sim's mean gold.
            const auto simRows = CsvRows(sim.out);
            // The rows are matched by position, so both files must list the stages in the same
            // order. The size is asserted first because the loop indexes both lists.
            const auto goldRows = CsvRows(ReadAll(out / "gold.csv"));
            ASSERT_EQ(goldRows.size(), simRows.size());
            for (size_t i = 0; i < simRows.size(); ++i)
                EXPECT_EQ(goldRows[i].at("gold_per_run"), simRows[i].at("mean_gold")) << "stage " << i;
        }
    }
}

TEST_F(SimReportCli, TheReportIsTheSameWhateverTheNumberOfWorkers) {
    std::string pages[2];
    const char* jobs[2] = {"1", "4"};
    for (int i = 0; i < 2; ++i) {
        const auto out = dir / (std::string("jobs-") + jobs[i]);
        const ProgramRun r = Program({"sim", "--report", out.string(), "--stages", "4-5", "--runs", "3",
                                      "--buff-runs", "1", "--jobs", jobs[i]});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The page and two CSV files are joined into one text, so a difference in any of them
        // fails the test. As the two runs write to different folders, the page must not mention
        // its own path or the number of jobs either.
        pages[i] = ReadAll(out / "index.html") + ReadAll(out / "buffs.csv") + ReadAll(out / "seed_spread.csv");
    }
    EXPECT_EQ(pages[0], pages[1]);
}

TEST_F(SimReportCli, ComparedTablesListTheMostMovedStagesFirst) {
    // Stage 3's reward five times over moves its gold most, stage 1's doubled reward less,
    // and stage 2 is untouched.
    const auto tables = EditedTables({{1, 2}, {3, 5}});
    const auto out = dir / "compare";
    const ProgramRun r = Program({"sim", "--report", out.string(), "--compare", tables.string(), "--stages", "1-3",
                                  "--runs", "4", "--buff-runs", "1", "--jobs", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto moved = CsvRows(ReadAll(out / "moved.csv"));
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].at("stage"), "3");
    EXPECT_EQ(moved[1].at("stage"), "1");
    EXPECT_EQ(moved[2].at("stage"), "2");
    // Only the sign is checked for stage 1, since its score depends on how the bot fares. Stage 2
    // must come out at exactly zero.
    EXPECT_GT(std::stod(moved[1].at("score")), 0.0);
    EXPECT_EQ(std::stod(moved[2].at("score")), 0.0) << "the same tables on the same seeds play alike";
    // The second set's numbers sit in their own folder, its gold raised where the reward was.
    const auto before = CsvRows(ReadAll(out / "gold.csv")), after = CsvRows(ReadAll(out / "compare/gold.csv"));
    ASSERT_EQ(after.size(), 3u);
    // Index 2 is stage 3, whose reward was multiplied by 5. The comparison is strict, so the limit
    // is 4.9 times to let exactly five times pass.
    EXPECT_GT(std::stod(after[2].at("base_reward")), 4.9 * std::stod(before[2].at("base_reward")));
    EXPECT_EQ(after[1].at("base_reward"), before[1].at("base_reward"));
}

TEST_F(SimReportCli, BadTablesOrOptionsAreRefusedWithTheirReason) {
    const auto bad = dir / "bad";
    std::filesystem::create_directories(bad);
    std::string sheet = ReadAll(std::filesystem::path(STAIRHOP_SOURCE_DIR) / "assets/tables/TableBuff.tsv");
    sheet.replace(sheet.find("\n0\t2\t") + 3, 1, "soon");
    WriteAll(bad / "TableBuff.tsv", sheet);
    // Trouble with files or folders is expected to end with exit code 1, an option value out of
    // range with 2.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--compare", bad.string()}, 1, "TableBuff.tsv: line 3"},
        {{"--compare", (dir / "missing").string()}, 1, "not a folder of table sheets"},
        {{"--runs", "4000000"}, 2, "at most"},
        {{"--report", (dir / "plain" / "out").string(), "--stages", "1-2"}, 1, "the report folder cannot be made"},
    };
    // A plain file takes the name that the last case uses as a parent folder, so the report folder
    // below it cannot be created. It has to exist before the loop runs.
    File("plain", "not a folder");
    for (const Case& c : cases) {
        std::vector<std::string> args{"sim", "--report", (dir / "out").string(), "--stages", "1-2"};
        // A case with its own --report drops the common options, leaving just "sim", so that the
        // option is not given twice. The other cases are appended to the common ones.
        if (c.args.front() == "--report") args.resize(1);
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun r = Program(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // No refused run may leave a page behind. The cases share this folder, so a page written
        // by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(dir / "out" / "index.html")) << c.message;
    }
    // The folder exists and holds the broken sheet, yet the code must be 2 and not 1: the missing
    // --report decides before the sheet's contents do.
    const ProgramRun alone = Program({"sim", "--compare", bad.string()});
    EXPECT_EQ(alone.exitCode, 2) << "--compare needs --report";
}

// The page as a reader opens it: from disk, in a browser, every chart drawn and no error.
TEST_F(SimReportCli, ThePageOpensInAHeadlessBrowserWithEveryChartDrawn) {
    const auto out = dir / "page";
    const auto tables = EditedTables({{2, 3}});
    const ProgramRun r = Program({"sim", "--report", out.string(), "--compare", tables.string(), "--stages", "1-4",
                                  "--runs", "3", "--buff-runs", "1", "--jobs", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string page = ReadAll(out / "index.html");
    // Self-contained: nothing is fetched from elsewhere.
    EXPECT_EQ(page.find("src=\"http"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    EXPECT_LT(page.size(), 2u << 20);

    // The checks on the page's text come before this skip, so they still count on a machine
    // without the browser.
    if (std::system("command -v chromium >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chromium is not installed (bash scripts/setup.sh installs it); the page was not opened";
    const auto profile = dir / "browser-profile";
    // --dump-dom prints the document after its scripts have run, which is how attributes set while
    // drawing become visible here. The virtual time budget gives the page's timers up to 10000 ms
    // to finish first. The profile sits in the test's folder, apart from a user's own.
    const std::string command = "chromium --headless=new --no-sandbox --disable-gpu --no-first-run "
                                "--user-data-dir=" + ShellQuoted(profile.string()) +
                                " --virtual-time-budget=10000 --dump-dom " +
                                ShellQuoted("file://" + (out / "index.html").string()) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string dom;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) dom.append(buffer, n);
    // The pipe has been read to its end before this, as a browser facing a full pipe would wait
    // forever. pclose returns the shell's wait status, which is 0 only for a normal exit with code
    // 0.
    ASSERT_EQ(pclose(pipe), 0) << "chromium failed";
    const size_t open = dom.find("<html");
    ASSERT_NE(open, std::string::npos) << dom.substr(0, 500);
    // Cuts out just the opening html tag, including its closing bracket, so the attributes are not
    // found by chance in a script or a text further down.
    const std::string html = dom.substr(open, dom.find('>', open) - open + 1);
    EXPECT_NE(html.find("data-errors=\"0\""), std::string::npos) << html;
    // Eight charts, each drawn for both table sets.
    EXPECT_NE(html.find("data-charts=\"16\""), std::string::npos) << html;
    EXPECT_NE(html.find("data-charts-drawn=\"16\""), std::string::npos) << html;
}

TEST(SimReport, WilsonIntervalsMatchTheirTextbookValues) {
    struct Case {
        int wins, runs;
        double low, high;
    };
    // The ends are covered as well: no wins gives a lower bound of 0, all wins mirrors it (1 -
    // 0.1611 = 0.8389), and no runs at all gives 0 to 0 instead of a division by zero.
    const Case cases[] = {
        {17, 20, 0.6396, 0.9476},
        {0, 20, 0.0, 0.1611},
        {20, 20, 0.8389, 1.0},
        {50, 100, 0.4038, 0.5962},
        {0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const ShareInterval s = WilsonInterval(c.wins, c.runs);
        // The expected values have four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(s.low, c.low, 5e-5) << c.wins << "/" << c.runs;
        EXPECT_NEAR(s.high, c.high, 5e-5) << c.wins << "/" << c.runs;
    }
}

TEST(SimReport, TheSeedShareTellsTheSeedsLuckFromThePlayers) {
    struct Case {
        const char* what;
        std::vector<bool> wins;  // three plays per seed
        double share;
    };
    // In the second case each seed wins two of three plays, so the seeds do not differ. The
    // arithmetic shown for the last case would give (0 - 1/9) / (2/9) = -1/2 there, and the
    // expected 0 shows that a negative share is raised to zero. With every run won the total
    // spread is 0, and the share is 0 rather than 0/0.
    const Case cases[] = {
        {"each seed always won or always lost", {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}, 1.0},
        {"every seed won alike by the player's draws", {1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0}, 0.0},
        {"every run won", {1, 1, 1, 1, 1, 1}, 0.0},
        // Seed rates 1, 2/3, 0, 1/3: between-seed spread 5/36, of which the three plays'
        // own spread explains 2/36, out of a total of 1/4.
        {"seeds leaning each way", {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 1.0 / 3.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(SeedShare(c.wins, 3), c.share, 1e-12) << c.what;
}

TEST(SimReport, MovedStagesWeighWinPointsAgainstRelativeGold) {
    // Builds figures from pairs of win rate and gold. Stages are numbered from 1 by position, and
    // the other fields keep their defaults.
    const auto figures = [](std::vector<std::pair<double, double>> winAndGold) {
        BalanceFigures f;
        int stage = 1;
        for (const auto& [win, gold] : winAndGold) {
            StageFigures s;
            s.stage = stage++;
            s.playerWinRate = win;
            s.goldPerRun = gold;
            f.stages.push_back(s);
        }
        return f;
    };
    // Stage 1 loses 30 points of win rate; stage 2 gains 40% of its gold (100 -> 140 is 0.29
    // of the larger); stage 3 gains 50% (100 -> 200 is 0.5 of the larger); stage 4 is gone.
    const BalanceFigures before = figures({{0.8, 100}, {0.5, 100}, {0.5, 100}, {0.5, 10}});
    const BalanceFigures after = figures({{0.5, 100}, {0.5, 140}, {0.5, 200}});
    const std::vector<StageMove> moved = MovedStages(before, after);
    // Stage 4 has figures on one side only, so it is left out instead of being scored against
    // nothing.
    ASSERT_EQ(moved.size(), 3u);
    // The divisor decides this order. Stage 2's gold moves by 40 / 140 = 0.29, just under stage
    // 1's 0.3; divided by the old gold it would be 0.4 and come before stage 1.
    EXPECT_EQ(moved[0].stage, 3);
    EXPECT_EQ(moved[1].stage, 1);
    EXPECT_EQ(moved[2].stage, 2);
    EXPECT_NEAR(moved[0].score, 0.5, 1e-9);
    EXPECT_NEAR(moved[1].score, 0.3, 1e-9);
}

// A buff run plays the character that carries the buff at the asked-for level: the game's
// own buff effects read that level.
TEST(SimReport, ABuffRunPlaysItsCharacterAtItsLevel) {
    const ReportTables tables = ReportTables::Shipped();
    const auto& rows = tables.buffs().GetDataArray();
    const int final = tables.FinalBuffLevel();
    // The last buff row must be that of the final level, since the expected values come from it
    // while the case is looked up by level.
    const auto& top = rows.back();
    struct Case {
        eBuffType buff;
        std::function<double(const GameDataManager&)> applied;
        double expected;
    };
    // Limit time and reward are products rounded down. The float constants keep the product in 32
    // bits, as in the game, so one that falls just below a whole number rounds the same way on
    // both sides.
    const Case cases[] = {
        {eBuffType::Freeze, [](const GameDataManager& d) { return d.GetBuffAppliedFreezeTime(); }, top.FREEZE_TIME},
        {eBuffType::LimitTime, [](const GameDataManager& d) { return d.GetBuffAppliedLimitTime(100); },
         std::floor(top.LIMIT_TIME_PERCENT * 100.0f)},
        {eBuffType::Coin, [](const GameDataManager& d) { return d.GetBuffAppliedCoinPerGold(); },
         static_cast<double>(top.COIN_PER_GOLD)},
        {eBuffType::Reward, [](const GameDataManager& d) { return d.GetBuffAppliedRewardGold(1000); },
         std::floor(top.REWARD_PERCENT * 1000.0f)},
    };
    const std::vector<BuffCase> buffCases = BuffCases(tables);
    for (const Case& c : cases) {
        SCOPED_TRACE(BuffName(c.buff));
        const auto it = std::find_if(buffCases.begin(), buffCases.end(),
                                     [&](const BuffCase& b) { return b.buff == c.buff && b.level == final; });
        ASSERT_NE(it, buffCases.end());
        RunRequest request;
        request.stage = 1;
        // The tables go into the base request first; BuffRequest then builds this case's request
        // from it.
        tables.Apply(request);
        std::string message;
        HeadlessStage game(BuffRequest(request, *it, tables), &message);
        // This refers to data inside the running game, so it may be used only while game lives,
        // that is, within this turn of the loop.
        const GameDataManager& data = *game.scene().data;
        EXPECT_EQ(data.CurrCharacter(), it->character);
        EXPECT_DOUBLE_EQ(c.applied(data), c.expected);
    }
    // Level 1 of every buff is a case of its own, the baseline the others are measured from.
    for (eBuffType buff : {eBuffType::Freeze, eBuffType::LimitTime, eBuffType::Coin, eBuffType::Reward})
        EXPECT_EQ(std::count_if(buffCases.begin(), buffCases.end(),
                                [&](const BuffCase& b) { return b.buff == buff; }),
                  final)
            << BuffName(buff);
}

}  // namespace
