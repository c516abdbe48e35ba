#pragma once
// Writes a balance report: DIR/index.html, a page that opens from disk with everything it
// needs inside it, and beside it the numbers behind every chart as CSV. With two table sets
// the second set's CSVs go to DIR/compare/ and DIR/moved.csv lists the most moved stages.
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/report/BalanceFigures.h"

struct ReportSet {
    std::string name;  // "base", "compare"
    const BalanceRuns* runs = nullptr;
    const BalanceFigures* figures = nullptr;
};

// The CSV files of one set, each the numbers of one chart.
void WriteWinRateCsv(std::ostream& out, const BalanceFigures& f);
void WriteTimeFloorCsv(std::ostream& out, const BalanceFigures& f);
void WriteGoldCsv(std::ostream& out, const BalanceFigures& f);
void WritePlayerGoldCsv(std::ostream& out, const BalanceFigures& f);
void WriteBuffsCsv(std::ostream& out, const BalanceFigures& f);
void WriteSeedSpreadCsv(std::ostream& out, const BalanceFigures& f);
void WriteMovedCsv(std::ostream& out, const std::vector<StageMove>& moves);

// The one-line findings above each chart of a set, by section id.
nlohmann::ordered_json Findings(const BalanceFigures& f);

// What the page draws from; `moves` is empty unless two sets are compared.
nlohmann::ordered_json ReportData(const std::vector<ReportSet>& sets, const std::vector<StageMove>& moves);

// The whole page for the data.
std::string ReportHtml(const nlohmann::ordered_json& data);

// Writes the report into dir (made when missing); throws std::runtime_error naming the file
// that could not be written. Returns the size of index.html in bytes.
size_t WriteReport(const std::string& dir, const std::vector<ReportSet>& sets);
