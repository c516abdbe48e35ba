#pragma once
// The files the balance report's page is made of, built into the program: "ReportPage.js",
// "ReportPage.css" and the plotting library "report-charts.min.js". Empty for another name.
#include <string_view>

std::string_view ReportFile(std::string_view name);
