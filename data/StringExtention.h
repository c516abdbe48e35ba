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

    // The characters CheckingSpecialText looks for.
    static constexpr const char* specialChars = "~!@#$%^&*()=+|\\/:;?\"<>'";
    static constexpr const char* emailPattern =
        "^(([\\w-]+\\.)+[\\w-]+|([a-zA-Z]{1}|[\\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|"
        "25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|"
        "([a-zA-Z]+[\\w-]+\\.)+[a-zA-Z]{2,4})$";

    // Whether the text holds any of specialChars.
    static bool CheckingSpecialText(const std::string& text);
    // false for none; otherwise whether the whole text matches emailPattern. Texts longer
    // than an address can be (254 bytes) are refused before matching.
    static bool IsEmailFormat(const std::string& text);
    static bool IsEmailFormat(const char* text) { return text != nullptr && IsEmailFormat(std::string(text)); }
    // Removes emoji from UTF-8 text: pictographs, dingbats and symbols blocks, regional
    // indicators, keycaps, joiners, variation selectors and tag characters.
    static std::string DeleteEmoji(const std::string& text);
    // Removes what would be UTF-16 surrogates (characters past U+FFFF) unless useSurrogate,
    // and symbol characters (maths, currency, modifier and other symbols) unless useSymbol.
    // Bytes that are not UTF-8 are kept as they are.
    static std::string FilterEmojiNSymbol(const std::string& source, bool useSurrogate = false, bool useSymbol = false);

private:
    static std::vector<std::string> Split(const std::string& datas);
    // Calls keep(codePoint) for each UTF-8 character (-1 for a byte that is not UTF-8) and
    // keeps the character's bytes when it says so.
    template <class Keep>
    static std::string FilterCodePoints(const std::string& text, Keep keep);
};

}  // namespace VexorLab
