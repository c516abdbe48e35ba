#pragma once
// Text helpers for table cells: "N/A" stands for no value, "|" separates the elements of
// an array cell.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace VexorLab {

// A piece of an array cell that is not a number of the asked kind.
class CellFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class StringExtention {
public:
    static constexpr const char* kNoValue = "N/A";
    static constexpr char kArraySeparator = '|';

    // Backslash before every double quote, backslash and forward slash; other characters
    // are copied. An empty text comes back unchanged.
    static std::string EscapeStringValue(const std::string& value);

    // "N/A" gives none. A cell with "|" gives its pieces, each converted; otherwise a
    // one-element array. A piece that is not a number (an empty piece included) throws
    // CellFormatError naming the piece and the cell. Integers take optional white space
    // and sign around decimal digits; floats follow InvariantNumber::ParseFloat after
    // trimming white space and must fit 32 bits.
    static std::optional<std::vector<int>> GetArrayInt(const std::string& datas);
    static std::optional<std::vector<float>> GetArrayFloat(const std::string& datas);
    // Pieces as they are: not trimmed, empty pieces kept.
    static std::optional<std::vector<std::string>> GetArrayString(const std::string& datas);
    static std::optional<std::string> GetString(const std::string& data);

private:
    static std::vector<std::string> Split(const std::string& datas);
};

}  // namespace VexorLab
