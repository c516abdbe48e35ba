/*
 * Plays the balance runs for the shipped tables and, when a compare folder is given, for a second
 * set, then hands both to WriteReport. Reading the tables, checking the run limit and making the
 * folder come before the first run, so these failures cost no play time. Tables, runs and figures
 * are parallel lists with the shipped set first. Returns 2 for too many runs and 1 for the other
 * reported failures.
 */
#include "app/report/SimReport.h"

#include <filesystem>
#include <ostream>

#include "app/TerminalText.h"
#include "app/commands/ProgressBar.h"
#include "app/commands/SimCommand.h"
#include "app/report/ReportWriter.h"
#include "data/TableImport.h"

int RunSimReport(const SimReportOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err,
                 bool progressBar) {
    std::vector<ReportTables> tables{ReportTables::Shipped()};
    if (!o.compareDir.empty()) {
        try {
            tables.push_back(ReportTables::FromDir(o.compareDir));
        } catch (const Vexor53::TableImportError& e) {
            for (const std::string& p : e.problems()) err << "stairhop: sim: " << cli::ForTerminal(p) << "\n";
            return 1;
        }
    }
    const StageRange stages = o.balance.stages ? *o.balance.stages : StageRange{1, backend.stageCount()};
    size_t total = 0;
    for (const ReportTables& t : tables) total += BalanceRunCount(o.balance, stages, t);
    if (total > kMaxSimRuns) {
        err << "stairhop: sim: the report needs " << total << " runs; at most " << kMaxSimRuns
            << " in one go (lower --runs or --buff-runs)\n";
        return 2;
    }
    // A folder that cannot be made is found before the runs, not after them.
    std::error_code ec;
    std::filesystem::create_directories(o.dir, ec);
    if (ec || !std::filesystem::is_directory(o.dir, ec)) {
        err << "stairhop: sim: " << cli::ForTerminal(o.dir) << ": the report folder cannot be made"
            << (ec ? " (" + ec.message() + ")" : std::string()) << "\n";
        return 1;
    }
    std::vector<BalanceRuns> runs;
    std::vector<BalanceFigures> figures;
    try {
        ProgressBar bar(err, "report", total, progressBar);
        // Runs of the sets already played: with 500 runs a set, the second set's 20th run moves
        // the bar to 520 of 1000.
        size_t before = 0;
        for (const ReportTables& t : tables) {
            runs.push_back(PlayBalanceRuns(o.balance, stages, t, backend,
                                           [&](size_t done, size_t) { bar.Update(before + done); }));
            before += BalanceRunCount(o.balance, stages, t);
            figures.push_back(ComputeFigures(runs.back(), t));
        }
        bar.Finish();
        std::vector<ReportSet> sets;
        // The sets point into runs and figures, so they are built only once both lists have
        // stopped growing; a later push_back could move the elements.
        for (size_t i = 0; i < runs.size(); ++i) sets.push_back({i == 0 ? "base" : "compare", &runs[i], &figures[i]});
        const size_t bytes = WriteReport(o.dir, sets);
        // Adding 1023 rounds up to whole KiB: 2049 bytes show as 3.
        out << "stairhop: sim: report written to " << cli::ForTerminal(o.dir) << "/index.html (" << total
            << " runs, " << (bytes + 1023) / 1024 << " KiB)\n";
    } catch (const std::exception& e) {
        err << "stairhop: sim: " << cli::ForTerminal(e.what()) << "\n";
        return 1;
    }
    long long timeouts = 0;
    for (const BalanceRuns& r : runs)
        for (const auto& set : r.bots)
            for (const PlayResult& p : set) timeouts += p.timedOut ? 1 : 0;
    // Only a notice: the report is already written, so the result stays 0.
    if (timeouts > 0) err << "stairhop: sim: " << timeouts << " runs reached no result and count as lost\n";
    return 0;
}
