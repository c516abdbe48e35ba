/*
 * Turns computed balance figures into a folder of CSV files and one HTML page that carries its own
 * data, styles and scripts. WriteReport drives it: WriteSetFiles writes the CSVs of each table
 * set, the first into the root and others into a subfolder of their name, then the first two sets
 * are compared, and ReportData gathers everything as JSON for ReportHtml to embed. CSV cells use
 * Fixed and Optional, JSON values use Round and OptionalJson, so digits are set where a value is
 * written and not in the figures. The JSON keys are shared with ReportHtml and the page's script,
 * so renaming one means changing its readers too.
 */
#include "app/report/ReportWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/commands/GameNames.h"
#include "app/report/ReportFiles.h"

namespace {
// Gives text with exactly this many decimals, trailing zeros included: 0.5 with 4 digits becomes
// "0.5000".
std::string Fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}
// A missing value becomes an empty cell, which keeps it apart from a real 0 and leaves the column
// count unchanged.
std::string Optional(const std::optional<double>& v, int digits) { return v ? Fixed(*v, digits) : ""; }
// Keeps the value a number, for JSON: 0.123456 with 4 digits is scaled to 1234.56, rounded to 1235
// and divided back to 0.1235.
double Round(double v, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(v * scale) / scale;
}
// The JSON counterpart of Optional: a missing value is written as null, so the key is still
// present.
nlohmann::ordered_json OptionalJson(const std::optional<double>& v, int digits) {
    return v ? nlohmann::ordered_json(Round(*v, digits)) : nlohmann::ordered_json(nullptr);
}
nlohmann::ordered_json FiveJson(const FiveNumbers& f) {
    // A list made up only of pairs that start with a string becomes a JSON object, not an array.
    return {{"min", Round(f.min, 3)},       {"q1", Round(f.q1, 3)},   {"median", Round(f.median, 3)},
            {"q3", Round(f.q3, 3)},         {"max", Round(f.max, 3)}, {"count", f.count}};
}
// Six cells with the count first, though FiveJson puts it last. The headers in WriteTimeFloorCsv
// rely on this order, naming the count "clears" for one summary and "runs" for the other.
std::string FiveCsv(const FiveNumbers& f) {
    return std::to_string(f.count) + ',' + Fixed(f.min, 3) + ',' + Fixed(f.q1, 3) + ',' + Fixed(f.median, 3) + ',' +
           Fixed(f.q3, 3) + ',' + Fixed(f.max, 3);
}
std::string Percent(double share) { return Fixed(share * 100.0, 1) + "%"; }
std::string StageName(const StageFigures& s) {
    return "stage " + std::to_string(s.stage) + " (" + StageModeName(s.mode) + ")";
}

// JSON inside a <script> element must not close it.
std::string ScriptSafe(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        // In JSON a '<' can occur only inside a string, where this escape reads back as the same
        // character. The data is unchanged, yet no closing tag can appear in the text.
        if (json[i] == '<') {
            out += "\\u003c";
        } else {
            out += json[i];
        }
    }
    return out;
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each character is looked at once, so the ampersands of the replacements are not escaped
        // again.
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Opens, fills and checks one file, so each caller supplies only the content. Binary mode keeps
// '\n' as a single byte on Windows too, which makes the files the same on every platform.
void WriteFile(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) write(out);
    // Buffered text may fail only when it reaches the disk, so the flush has to come before the
    // check. The same check catches a file that could not be opened, for which the writer was not
    // called.
    out.flush();
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

void WriteSetFiles(const std::filesystem::path& dir, const ReportSet& set) {
    std::error_code ec;
    // A folder that already exists is no error here, so a report can be written over an earlier
    // one.
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error(dir.string() + ": cannot be made (" + ec.message() + ")");
    const BalanceFigures& f = *set.figures;
    WriteFile(dir / "win_rate.csv", [&](std::ostream& o) { WriteWinRateCsv(o, f); });
    WriteFile(dir / "time_floor.csv", [&](std::ostream& o) { WriteTimeFloorCsv(o, f); });
    WriteFile(dir / "gold.csv", [&](std::ostream& o) { WriteGoldCsv(o, f); });
    WriteFile(dir / "player_gold.csv", [&](std::ostream& o) { WritePlayerGoldCsv(o, f); });
    WriteFile(dir / "buffs.csv", [&](std::ostream& o) { WriteBuffsCsv(o, f); });
    WriteFile(dir / "seed_spread.csv", [&](std::ostream& o) { WriteSeedSpreadCsv(o, f); });
    // Each bot's figures exactly as `stairhop sim --format csv --bot BOT` prints them.
    for (size_t b = 0; b < kReportBots.size(); ++b) {
        // The figures are stored by stage and then bot, while each file wants one bot over all
        // stages, so the column of bot b is collected first.
        std::vector<StageSummary> summaries;
        for (const StageFigures& s : f.stages) summaries.push_back(s.bots[b]);
        WriteFile(dir / (std::string("sim_") + BotKindName(kReportBots[b]) + ".csv"),
                  [&](std::ostream& o) { WriteSimCsv(o, summaries); });
    }
}
}  // namespace

// One row per stage and bot, so 10 stages give 30 rows. Rates are shares from 0 to 1, not
// percentages.
void WriteWinRateCsv(std::ostream& out, const BalanceFigures& f) {
    out << "stage,mode,bot,runs,wins,win_rate,ci_low,ci_high\n";
    for (const StageFigures& s : f.stages)
        for (size_t b = 0; b < kReportBots.size(); ++b)
            out << s.stage << ',' << StageModeName(s.mode) << ',' << BotKindName(kReportBots[b]) << ','
                << s.bots[b].runs << ',' << s.bots[b].wins << ',' << Fixed(s.winRate[b].value, 4) << ','
                << Fixed(s.winRate[b].low, 4) << ',' << Fixed(s.winRate[b].high, 4) << '\n';
}

// The two summaries of a row cover different samples: clear times come from cleared runs only,
// floors from every run. A stage without clears shows 0 in all its clear-time cells, and the
// clears column tells that apart from a real time.
void WriteTimeFloorCsv(std::ostream& out, const BalanceFigures& f) {
    out << "stage,mode,clears,clear_time_min,clear_time_q1,clear_time_median,clear_time_q3,clear_time_max,"
           "runs,floor_min,floor_q1,floor_median,floor_q3,floor_max\n";
    for (const StageFigures& s : f.stages)
        out << s.stage << ',' << StageModeName(s.mode) << ',' << FiveCsv(s.clearTime) << ',' << FiveCsv(s.floor)
            << '\n';
}

// The four gold columns and the two lucky and advert columns describe cleared runs, while
// gold_per_run is spread over every run. The parts therefore need not add up to it.
void WriteGoldCsv(std::ostream& out, const BalanceFigures& f) {
    out << "stage,mode,clears,coin_gold,base_reward,lucky_extra,advert_extra,lucky_share,advert_multiplier,"
           "gold_per_run\n";
    for (const StageFigures& s : f.stages)
        out << s.stage << ',' << StageModeName(s.mode) << ',' << s.clears << ',' << Fixed(s.coinGold, 3) << ','
            << Fixed(s.baseReward, 3) << ',' << Fixed(s.luckyExtra, 3) << ',' << Fixed(s.advertExtra, 3) << ','
            << Fixed(s.luckyShare, 4) << ',' << Fixed(s.advertMultiplier, 3) << ',' << Fixed(s.goldPerRun, 3)
            << '\n';
}

void WritePlayerGoldCsv(std::ostream& out, const BalanceFigures& f) {
    out << "stage,mode,win_rate,gold_per_run,expected_attempts,expected_gold_to_clear,gold_after\n";
    // The last three cells may be empty: attempts and gold to clear when the bot never cleared
    // this stage, gold after when it failed to clear this or an earlier one.
    for (const StageFigures& s : f.stages)
        out << s.stage << ',' << StageModeName(s.mode) << ',' << Fixed(s.playerWinRate, 4) << ','
            << Fixed(s.goldPerRun, 3) << ',' << Optional(s.attempts, 3) << ',' << Optional(s.goldToClear, 3) << ','
            << Optional(s.goldAfter, 3) << '\n';
    // A second table with its own header follows after a blank line, so a reader of this file has
    // to split it there.
    out << "\nitem,price,affordable_after_stage\n";
    // An item is written without quotes, so its text must not contain a comma. An empty last cell
    // means the price is not reached within the stages played.
    for (const Affordable& a : f.affordable)
        out << a.item << ',' << a.price << ',' << (a.stage ? std::to_string(*a.stage) : "") << '\n';
}

// One row per buff case, level 1 included, whose rows are the baseline the changes are measured
// from. win_change is a difference of shares, so 0.05 means five points.
void WriteBuffsCsv(std::ostream& out, const BalanceFigures& f) {
    out << "buff,character,level,runs,win_rate,gold_per_run,win_change,gold_change,price_to_reach,runs_to_repay\n";
    for (const BuffFigures& b : f.buffs)
        out << BuffName(b.buffCase.buff) << ',' << b.buffCase.character << ',' << b.buffCase.level << ',' << b.runs
            << ',' << Fixed(b.winRate, 4) << ',' << Fixed(b.goldPerRun, 3) << ',' << Fixed(b.winChange, 4) << ','
            << Fixed(b.goldChange, 3) << ',' << b.priceToReach << ',' << Optional(b.runsToRepay, 2) << '\n';
}

// The win rate here comes from the spread runs, not from the player bot's ordinary runs, so it can
// differ from the one in player_gold.csv.
void WriteSeedSpreadCsv(std::ostream& out, const BalanceFigures& f) {
    out << "stage,mode,win_rate,seed_share,flagged\n";
    for (const StageFigures& s : f.stages)
        out << s.stage << ',' << StageModeName(s.mode) << ',' << Fixed(s.spreadWinRate, 4) << ','
            << Fixed(s.seedShare, 4) << ',' << (s.seedFlag ? 1 : 0) << '\n';
}

// Keeps the order it is given, which from MovedStages is the most moved stage first.
void WriteMovedCsv(std::ostream& out, const std::vector<StageMove>& moves) {
    out << "stage,mode,win_before,win_after,gold_before,gold_after,score\n";
    for (const StageMove& m : moves)
        out << m.stage << ',' << StageModeName(m.mode) << ',' << Fixed(m.winBefore, 4) << ',' << Fixed(m.winAfter, 4)
            << ',' << Fixed(m.goldBefore, 3) << ',' << Fixed(m.goldAfter, 3) << ',' << Fixed(m.score, 4) << '\n';
}

// Writes the one-line conclusions, keyed by the part of the report they belong to. The braces
// around each text make it an array of one sentence, so another sentence can be added without
// changing the shape of the data.
nlohmann::ordered_json Findings(const BalanceFigures& f) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // The lambda below and the savings text take the first and last stage, which needs at least
    // one. With none the result is an empty object.
    if (f.stages.empty()) return out;
    const auto extreme = [&](auto key, bool highest) {
        const StageFigures* best = &f.stages.front();
        // The comparison is strict, so among equal stages the earliest one is named.
        for (const StageFigures& s : f.stages)
            if (highest ? key(s) > key(*best) : key(s) < key(*best)) best = &s;
        return best;
    };
    const auto winRate = [](const StageFigures& s) { return s.playerWinRate; };
    const std::string player = std::string("the ") + BotKindName(f.player) + " bot";
    const StageFigures* hardest = extreme(winRate, false);
    const StageFigures* easiest = extreme(winRate, true);
    out["win-rate"] = {"Hardest for " + player + ": " + StageName(*hardest) + ", " +
                           Percent(hardest->playerWinRate) + " cleared; easiest: " + StageName(*easiest) + ", " +
                           Percent(easiest->playerWinRate) + "."};
    // A stage never cleared has a median of 0, so it is named only if no stage has a median above
    // 0.
    const StageFigures* slowest = extreme([](const StageFigures& s) { return s.clearTime.median; }, true);
    out["clear-time"] = {"Slowest median clear: " + StageName(*slowest) + ", " + Fixed(slowest->clearTime.median, 1) +
                         " s."};
    const StageFigures* shortest = extreme([](const StageFigures& s) { return s.floor.median; }, false);
    out["floor"] = {"Runs end lowest on " + StageName(*shortest) + ": median floor " + Fixed(shortest->floor.median, 0) +
                    "."};
    // The four parts are means per cleared run, so their sum is the mean gold of one clear.
    const auto perClear = [](const StageFigures& s) { return s.coinGold + s.baseReward + s.luckyExtra + s.advertExtra; };
    const StageFigures* richest = extreme(perClear, true);
    out["gold"] = {"Most gold per clear: " + StageName(*richest) + ", " + Fixed(perClear(*richest), 0) + " gold."};
    std::string savings;
    const StageFigures* stuck = nullptr;
    // Only the first gap matters: goldAfter needs every earlier stage cleared too, so the savings
    // end there.
    for (const StageFigures& s : f.stages)
        if (!s.goldAfter && !stuck) stuck = &s;
    if (stuck) {
        savings = "The " + std::string(BotKindName(f.player)) + " bot never cleared " + StageName(*stuck) +
                  ", so the savings stop there.";
    } else {
        // Reached only when the loop found no stage without goldAfter, so the last stage has a
        // value to read.
        savings = "After stage " + std::to_string(f.stages.back().stage) + " the savings reach " +
                  Fixed(*f.stages.back().goldAfter, 0) + " gold.";
    }
    out["player-gold"] = {savings};
    const BuffFigures* bestWin = nullptr;
    const BuffFigures* bestRepay = nullptr;
    for (const BuffFigures& b : f.buffs) {
        // Level 1 is the baseline the others are compared with, so its change says nothing and it
        // is left out of both searches.
        if (b.buffCase.level < 2) continue;
        if (!bestWin || b.winChange > bestWin->winChange) bestWin = &b;
        // Levels without a repay time are passed over before the values are compared, so both
        // optionals hold a value when they are read.
        if (b.runsToRepay && (!bestRepay || *b.runsToRepay < *bestRepay->runsToRepay)) bestRepay = &b;
    }
    // With no buff case above level 1 this key is missing altogether, while "buff-gold-change"
    // below falls back to a sentence of its own. Fixed writes only a minus sign, so the plus is
    // added by hand: a change of 0.05 reads "+5.0 points".
    if (bestWin)
        out["buff-win-change"] = {std::string("Largest win-rate gain: ") + BuffName(bestWin->buffCase.buff) + " level " +
                                  std::to_string(bestWin->buffCase.level) + ", " +
                                  (bestWin->winChange >= 0 ? "+" : "") + Fixed(bestWin->winChange * 100.0, 1) +
                                  " points."};
    out["buff-gold-change"] = {
        bestRepay ? std::string("Quickest to repay: ") + BuffName(bestRepay->buffCase.buff) + " level " +
                        std::to_string(bestRepay->buffCase.level) + ", in " + Fixed(*bestRepay->runsToRepay, 1) +
                        " runs."
                  : std::string("No buff level gains gold on these seeds.")};
    std::string flagged;
    // Joins the flagged stage numbers with commas, as in "3, 7". An empty text afterwards means
    // that none was flagged.
    for (const StageFigures& s : f.stages)
        if (s.seedFlag) flagged += (flagged.empty() ? "" : ", ") + std::to_string(s.stage);
    out["seed"] = {flagged.empty() ? std::string("No stage is decided mostly by its seed.")
                                   : "Decided mostly by the seed: stages " + flagged + "."};
    return out;
}

// Builds the data the page draws from. It needs at least one set, and each set's figures pointer
// must be valid, as must the first set's runs pointer.
nlohmann::ordered_json ReportData(const std::vector<ReportSet>& sets, const std::vector<StageMove>& moves) {
    nlohmann::ordered_json data;
    // The options and stage range shown are those of the first set, so all sets should have been
    // played with the same ones.
    const BalanceOptions& o = sets.front().runs->options;
    data["runs"] = o.runs;
    data["buff_runs"] = o.buffRuns;
    data["spread_seeds"] = o.spreadSeeds;
    data["spread_repeats"] = o.spreadRepeats;
    // Written as text because JavaScript reads JSON numbers as doubles, which do not hold every
    // integer above 9,007,199,254,740,992, and a seed has 64 bits.
    data["seed"] = std::to_string(o.seed);
    data["stages"] = {sets.front().runs->stages.first, sets.front().runs->stages.last};
    data["ads"] = o.ads.choice == AdsChoice::Advert ? "advert" : "plain";
    data["seed_flag"] = kSeedShareFlag;
    data["player"] = BotKindName(o.player);
    data["sets"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sets.size(); ++i) {
        const BalanceFigures& f = *sets[i].figures;
        nlohmann::ordered_json set;
        set["name"] = sets[i].name;
        set["label"] = f.label;
        // Must match the folders chosen in WriteReport, where the first set lies in the root and
        // the others under their name.
        set["csvDir"] = i == 0 ? "" : sets[i].name + "/";
        set["findings"] = Findings(f);
        set["stages"] = nlohmann::ordered_json::array();
        for (const StageFigures& s : f.stages) {
            nlohmann::ordered_json j;
            j["stage"] = s.stage;
            j["mode"] = StageModeName(s.mode);
            // The entries carry no bot name. Their position is the one in kReportBots, so a reader
            // has to know that order.
            j["win"] = nlohmann::ordered_json::array();
            for (const ShareInterval& w : s.winRate)
                j["win"].push_back({{"value", Round(w.value, 4)}, {"low", Round(w.low, 4)}, {"high", Round(w.high, 4)}});
            j["clear_time"] = FiveJson(s.clearTime);
            j["floor"] = FiveJson(s.floor);
            j["coin_gold"] = Round(s.coinGold, 2);
            j["base_reward"] = Round(s.baseReward, 2);
            j["lucky_extra"] = Round(s.luckyExtra, 2);
            j["advert_extra"] = Round(s.advertExtra, 2);
            j["lucky_share"] = Round(s.luckyShare, 4);
            j["gold_per_run"] = Round(s.goldPerRun, 2);
            // Null from the first stage the bot never cleared onwards.
            j["gold_after"] = OptionalJson(s.goldAfter, 1);
            j["seed_share"] = Round(s.seedShare, 4);
            j["seed_flag"] = s.seedFlag;
            set["stages"].push_back(j);
        }
        set["buffs"] = nlohmann::ordered_json::array();
        for (const BuffFigures& b : f.buffs)
            set["buffs"].push_back({{"buff", BuffName(b.buffCase.buff)},
                                    {"character", b.buffCase.character},
                                    {"level", b.buffCase.level},
                                    {"win_change", Round(b.winChange, 4)},
                                    {"gold_change", Round(b.goldChange, 2)},
                                    {"price_to_reach", b.priceToReach},
                                    {"runs_to_repay", OptionalJson(b.runsToRepay, 2)}});
        set["affordable"] = nlohmann::ordered_json::array();
        // A null stage means that the savings do not reach the price within the stages played.
        for (const Affordable& a : f.affordable)
            set["affordable"].push_back({{"item", a.item},
                                         {"price", a.price},
                                         {"stage", a.stage ? nlohmann::ordered_json(*a.stage) : nullptr}});
        data["sets"].push_back(set);
    }
    // The key exists only when sets are compared, so a reader can tell a single report from a
    // comparison in which no stage moved.
    if (sets.size() > 1) {
        data["moved"] = nlohmann::ordered_json::array();
        for (const StageMove& m : moves)
            data["moved"].push_back({{"stage", m.stage},
                                     {"mode", StageModeName(m.mode)},
                                     {"win_before", Round(m.winBefore, 4)},
                                     {"win_after", Round(m.winAfter, 4)},
                                     {"gold_before", Round(m.goldBefore, 2)},
                                     {"gold_after", Round(m.goldAfter, 2)},
                                     {"score", Round(m.score, 4)}});
    }
    return data;
}

// Puts the page together from the JSON alone, so it can show only what ReportData stored. The get
// calls name the stored types; the seed, for one, is read as a string.
std::string ReportHtml(const nlohmann::ordered_json& data) {
    const std::string title = data["sets"].size() > 1 ? "Stairhop balance report: two table sets compared"
                                                      : "Stairhop balance report";
    std::string subtitle = std::to_string(data["runs"].get<int>()) + " runs per stage and bot, stages " +
                           std::to_string(data["stages"][0].get<int>()) + " to " +
                           std::to_string(data["stages"][1].get<int>()) + ", seed " + data["seed"].get<std::string>() +
                           ", " + data["ads"].get<std::string>() + " rewards; tables: ";
    // Joins the labels of all sets, as in "shipped tables vs sheets". A label may be a folder
    // path, so the subtitle is escaped when it is inserted below.
    for (size_t i = 0; i < data["sets"].size(); ++i)
        subtitle += (i ? " vs " : "") + data["sets"][i]["label"].get<std::string>();
    std::string html;
    html += "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + EscapeHtml(title) + "</title>\n<style>\n";
    html += ReportFile("ReportPage.css");
    html += "</style>\n</head>\n<body>\n";
    // Errors of the scripts below are shown on the page and counted on <html>, so a page
    // that broke says so to a reader and to a headless check alike.
    html += "<script>\n(function () {\n  let errors = 0;\n  const show = (text) => {\n"
            "    errors += 1;\n    document.documentElement.dataset.errors = String(errors);\n"
            "    const box = document.getElementById('errors');\n"
            "    if (box) box.textContent += text + '\\n';\n  };\n"
            "  document.documentElement.dataset.errors = '0';\n"
            "  window.addEventListener('error', (e) => show(String(e.message)));\n"
            "  const original = console.error.bind(console);\n"
            "  console.error = (...args) => { show(args.join(' ')); original(...args); };\n})();\n</script>\n";
    html += "<header><h1>" + EscapeHtml(title) + "</h1><p>" + EscapeHtml(subtitle) + "</p></header>\n";
    // Both elements stand before the later scripts, because inline scripts run as soon as the
    // parser reaches them and would not find elements further down.
    html += "<pre id=\"errors\"></pre>\n<main id=\"report\"></main>\n";
    // The browser does not run a script of this type, it only holds the text. Entities are not
    // decoded inside a script element, so EscapeHtml would spoil the data and ScriptSafe is used
    // instead.
    html += "<script type=\"application/json\" id=\"report-data\">" + ScriptSafe(data.dump()) + "</script>\n";
    html += "<script>\n";
    // The plotting library goes in its own element ahead of the page script, so whatever it
    // defines is there when ReportPage.js runs.
    html += ReportFile("report-charts.min.js");
    html += "\n</script>\n<script>\n";
    html += ReportFile("ReportPage.js");
    html += "</script>\n</body>\n</html>\n";
    return html;
}

// Writes the whole report and returns the size of the page in bytes. A failure in any step throws,
// and files written before it stay on disk.
size_t WriteReport(const std::string& dir, const std::vector<ReportSet>& sets) {
    if (sets.empty()) throw std::runtime_error("no table set to report");
    const std::filesystem::path root(dir);
    // The first set creates the root folder, which moved.csv and index.html need later, so this
    // loop has to come first.
    for (size_t i = 0; i < sets.size(); ++i) WriteSetFiles(i == 0 ? root : root / sets[i].name, sets[i]);
    std::vector<StageMove> moves;
    if (sets.size() > 1) {
        // Only the first two sets are compared, the first as "before" and the second as "after".
        // Further sets still get their files and their place in the data.
        moves = MovedStages(*sets[0].figures, *sets[1].figures);
        WriteFile(root / "moved.csv", [&](std::ostream& o) { WriteMovedCsv(o, moves); });
    }
    // The page is built in memory first, so an error while building it leaves an existing
    // index.html untouched.
    const std::string html = ReportHtml(ReportData(sets, moves));
    WriteFile(root / "index.html", [&](std::ostream& o) { o << html; });
    return html.size();
}
