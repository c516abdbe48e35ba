/*
 * Turns table cell texts into numbers and numbers into texts without consulting the locale.
 * ParseFloat checks the grammar itself while copying an unseparated form of the text, and leaves
 * the conversion of that copy to eng::FromChars. ParseInt leans on std::from_chars directly, and
 * WhyNotInt is meant for a text that ParseInt has just refused. FormatGeneral goes the other way:
 * it takes the shortest scientific digits and places the decimal point itself. The functions keep
 * no state between calls.
 */
#include "data/InvariantNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include "platform/FloatChars.h"

namespace VexorLab {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<double> InvariantNumber::ParseFloat(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    // Receives the text without its commas and plus signs, so "+1,234.5" is converted as "1234.5".
    std::string clean;
    clean.reserve(n);
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (negative) clean += '-';

    // Integer part, with optional grouping.
    size_t intDigits = 0;
    size_t groupLength = 0;
    bool grouped = false;
    // Counting starts at the first non-zero digit: "007" gives 1 and "0.5" gives 0.
    int significantIntDigits = 0;  // digits after leading zeros, for the magnitude estimate
    while (i < n && (IsDigit(text[i]) || text[i] == ',')) {
        if (text[i] == ',') {
            if (intDigits == 0) return std::nullopt;               // ",5"
            // The group before the first comma may have one to three digits, a later one exactly
            // three. "1234,567" fails at its comma with a length of 4, "1,23,456" at its second
            // comma with 2.
            if (grouped ? groupLength != 3 : groupLength > 3) return std::nullopt;
            grouped = true;
            groupLength = 0;
        } else {
            if (significantIntDigits > 0 || text[i] != '0') ++significantIntDigits;
            clean += text[i];
            ++intDigits;
            ++groupLength;
        }
        ++i;
    }
    if (grouped && groupLength != 3) return std::nullopt;          // "1,23" or "1,"

    size_t fracDigits = 0;
    // "0.0012" gives 2. The zeros lower the magnitude estimate when there is no integer digit to
    // count.
    int leadingFracZeros = 0;
    bool fracSignificant = false;
    if (i < n && text[i] == '.') {
        clean += '.';
        ++i;
        while (i < n && IsDigit(text[i])) {
            if (!fracSignificant && text[i] == '0') ++leadingFracZeros;
            else fracSignificant = true;
            clean += text[i];
            ++fracDigits;
            ++i;
        }
    }
    // Refuses the empty text, a lone sign, "." and "e5", which have no digit before the exponent.
    if (intDigits + fracDigits == 0) return std::nullopt;

    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        clean += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-') clean += '-';
            ++i;
        }
        const size_t expStart = i;
        // The last copied character is either the 'e' or the minus sign just added after it, so
        // this reads the exponent's sign.
        bool expNegative = !clean.empty() && clean.back() == '-';
        while (i < n && IsDigit(text[i])) {
            // Stops accumulating once the value reaches a thousand million, so a long run of
            // digits cannot overflow the estimate. The copy still gets every digit.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
            clean += text[i];
            ++i;
        }
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    double value = 0;
    auto result = eng::FromChars(clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
    if (result.ptr != clean.data() + clean.size()) return std::nullopt;
    // One error code stands for both ends of the range, so the size is estimated from the counted
    // digits. "1e-400" gives 1 - 400 = -399 and reads as zero; "1e400" gives 401 and is refused.
    if (result.ec == std::errc::result_out_of_range) {
        // Decimal magnitude of the text: tells an underflow (reads as zero) from an overflow.
        long long magnitude = exponent;
        if (significantIntDigits > 0) magnitude += significantIntDigits;
        else if (fracSignificant) magnitude -= leadingFracZeros;
        else return negative ? -0.0 : 0.0;  // all zeros
        if (magnitude < 0) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> InvariantNumber::ParseInt(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    std::string_view body = text.substr(b, e - b);
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    if (body.empty() || body[0] == '+') return std::nullopt;
    int value = 0;
    auto result = std::from_chars(body.data(), body.data() + body.size(), value, 10);
    // The end pointer must be checked too: for "12a" the conversion succeeds with 12 and stops at
    // the 'a'.
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

// Does not compute the value, so the answer holds only for a text ParseInt refused. If nothing but
// digits follows the sign, size is the one reason left: "99999999999" is out of range, while "1.5"
// and "-" are not whole numbers.
std::string InvariantNumber::WhyNotInt(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    std::string_view body = text.substr(b, e - b);
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    bool digits = !body.empty();
    for (char c : body) digits = digits && IsDigit(c);
    return digits ? "out of the 32-bit range" : "not a whole number";
}

// The value must be finite, as the steps below rely on the 'e' of scientific notation.
std::string InvariantNumber::FormatGeneral(double value) {
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buffer[64];
    auto result = eng::ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));  // "-1.2345e+02"
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const size_t ePos = sci.find('e');
    std::string digits;
    // Collects the digits without the point: "1.2345e+02" gives "12345" and, below, the exponent
    // 2.
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    if (exponent <= -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        std::string expDigits = std::to_string(exponent < 0 ? -exponent : exponent);
        if (expDigits.size() < 2) expDigits = "0" + expDigits;
        out += expDigits;
    } else if (exponent >= 0) {
        // With exponent 2 three digits stand before the point, so "12345" becomes 123.45. With
        // exponent 3 the digits "12" are padded to 1200.
        const size_t intLength = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intLength) {
            out += digits + std::string(intLength - digits.size(), '0');
        } else {
            out += digits.substr(0, intLength) + "." + digits.substr(intLength);
        }
    } else {
        // Exponent -4 puts three zeros after the point, so the digits "12" become 0.00012.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

}  // namespace VexorLab
