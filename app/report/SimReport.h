#pragma once
// stairhop sim --report DIR [--compare TABLES_DIR]: plays the report's runs for the shipped
// tables (and for the tables of TABLES_DIR) and writes the balance report into DIR.
#include <iosfwd>
#include <string>

#include "app/commands/HeadlessGame.h"
#include "app/report/BalanceRuns.h"

struct SimReportOptions {
    BalanceOptions balance;
    std::string dir;
    std::string compareDir;  // empty: one table set
};

int RunSimReport(const SimReportOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err,
                 bool progressBar);
