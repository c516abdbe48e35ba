#include "data/StringExtention.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "data/InvariantNumber.h"

namespace VexorLab {

std::string StringExtention::EscapeStringValue(const std::string& value) {
    if (value.empty()) return value;
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        if (c == '"' || c == '\\' || c == '/') out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::string> StringExtention::Split(const std::string& datas) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t bar = datas.find(kArraySeparator, start);
        if (bar == std::string::npos) {
            pieces.push_back(datas.substr(start));
            return pieces;
        }
        pieces.push_back(datas.substr(start, bar - start));
        start = bar + 1;
    }
}

std::optional<std::vector<int>> StringExtention::GetArrayInt(const std::string& datas) {
    if (datas == kNoValue) return std::nullopt;
    std::vector<int> out;
    for (const std::string& piece : Split(datas)) {
        auto value = InvariantNumber::ParseInt(piece);
        if (!value)
            throw CellFormatError("\"" + piece + "\" is " + InvariantNumber::WhyNotInt(piece) + " (in the cell \"" +
                                  datas + "\")");
        out.push_back(*value);
    }
    return out;
}

std::optional<std::vector<float>> StringExtention::GetArrayFloat(const std::string& datas) {
    if (datas == kNoValue) return std::nullopt;
    std::vector<float> out;
    for (const std::string& piece : Split(datas)) {
        size_t b = 0, e = piece.size();
        while (b < e && std::isspace(static_cast<unsigned char>(piece[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1]))) --e;
        auto value = InvariantNumber::ParseFloat(std::string_view(piece).substr(b, e - b));
        constexpr double limit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;  // rounds to inf
        if (!value || !(std::fabs(*value) < limit))
            throw CellFormatError("\"" + piece + "\" is not a 32-bit number (in the cell \"" + datas + "\")");
        out.push_back(static_cast<float>(*value));
    }
    return out;
}

std::optional<std::vector<std::string>> StringExtention::GetArrayString(const std::string& datas) {
    if (datas == kNoValue) return std::nullopt;
    return Split(datas);
}

std::optional<std::string> StringExtention::GetString(const std::string& data) {
    if (data == kNoValue) return std::nullopt;
    return data;
}

}  // namespace VexorLab
