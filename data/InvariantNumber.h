#pragma once
// Number texts of table cells, read and written the same way on every machine (decimal
// point, comma as thousands separator), whatever the locale.
#include <optional>
#include <string>
#include <string_view>

namespace VexorLab {

class InvariantNumber {
public:
    // A floating-point text: optional sign, digits with an optional fraction and exponent
    // ("-1.5", ".5", "5.", "2e-3", "+7"). Thousands separators are accepted only where they
    // group: one to three digits, then groups of exactly three ("1,234", "12,345,678.5");
    // "12,34" and "1,2" are not numbers, because reading them as 1234 or 12 would hide a
    // typing slip. "NaN", "Infinity" and texts that overflow a double are not numbers
    // either (JSON has no form for them); a text that underflows reads as zero.
    // Surrounding white space is not accepted; callers trim.
    static std::optional<double> ParseFloat(std::string_view text);

    // A whole-number text: optional white space, optional sign, decimal digits, optional
    // white space; no separators. Empty when it is not one or leaves the 32-bit range.
    static std::optional<int> ParseInt(std::string_view text);
    // Why ParseInt refused the text: "not a whole number" or "out of the 32-bit range".
    static std::string WhyNotInt(std::string_view text);

    // The general number format: the shortest text that reads back to the same double;
    // fixed notation for decimal exponents from -5 (exclusive) to 15 (exclusive), else
    // scientific with a signed exponent of at least two digits (1E+15, 1E-05).
    // 007 is written 7, 0.50 is written 0.5.
    static std::string FormatGeneral(double value);
};

}  // namespace VexorLab
