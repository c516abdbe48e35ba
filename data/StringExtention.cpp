/*
 * Converts table cells to lists and strings, and checks or filters text. The cell readers first
 * test the whole cell against kNoValue and return nullopt for it; the number readers then split
 * the cell and throw a CellFormatError on the first bad piece, so no partial list gets out. The
 * filters share FilterCodePoints, which walks UTF-8 text with Decode and lets a predicate decide
 * on each character.
 */
#include "data/StringExtention.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "data/InvariantNumber.h"
#include "platform/Regex.h"

namespace VexorLab {

// Puts a backslash before quotes, backslashes and slashes, so a/"b becomes a\/\"b. JSON allows the
// escaped slash, and it reads back as a plain one.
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

// Gives one piece more than there are separators and keeps empty ones: an empty text gives one
// empty piece, and a separator at the end adds an empty last piece.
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
        // May equal the length of the text, which find and substr both accept; that is how the
        // empty last piece arises.
        start = bar + 1;
    }
}

std::optional<std::vector<int>> StringExtention::GetArrayInt(const std::string& datas) {
    if (datas == kNoValue) return std::nullopt;
    std::vector<int> out;
    for (const std::string& piece : Split(datas)) {
        auto value = InvariantNumber::ParseInt(piece);
        // The message quotes both the piece and the whole cell, because a piece alone is hard to
        // find again in a sheet.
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
        // Narrows the piece to b..e without surrounding white space before parsing, while the
        // error below still quotes it untrimmed. The cast matters: isspace is undefined for
        // negative char values, which UTF-8 bytes can be.
        size_t b = 0, e = piece.size();
        while (b < e && std::isspace(static_cast<unsigned char>(piece[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1]))) --e;
        auto value = InvariantNumber::ParseFloat(std::string_view(piece).substr(b, e - b));
        // The largest float is 2^128 - 2^104, and half a step above it is 2^103. Doubles below the
        // sum still round to a finite float; the sum itself would become infinity.
        constexpr double limit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;  // rounds to inf
        // Written as a negated "less than" so that NaN, for which every comparison is false, is
        // rejected together with infinity and values that are too large.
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

// ---- text checks and filters -----------------------------------------------------------------

namespace VexorLab {

namespace {

constexpr size_t kMaxEmailLength = 254;

struct Range {
    char32_t first, last;
};

// Both ends of a range are included and the first hit is enough, so the tables need no particular
// order.
bool InRanges(char32_t c, std::span<const Range> ranges) {
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

constexpr Range kEmoji[] = {
    {0x200D, 0x200D},   {0x20E3, 0x20E3},   {0x2300, 0x23FF},   {0x2600, 0x27BF},   {0x2B00, 0x2BFF},
    {0x3030, 0x3030},   {0x303D, 0x303D},   {0x3297, 0x3297},   {0x3299, 0x3299},   {0xFE00, 0xFE0F},
    {0x1F000, 0x1FAFF}, {0xE0020, 0xE007F},
};

// The symbol categories (maths, currency, modifier, other) of the Basic Multilingual Plane,
// by the blocks and runs that hold them.
constexpr Range kSymbols[] = {
    {'$', '$'},       {'+', '+'},       {'<', '>'},       {'^', '^'},       {'`', '`'},       {'|', '|'},
    {'~', '~'},       {0xA2, 0xA6},     {0xA8, 0xA9},     {0xAC, 0xAC},     {0xAE, 0xB1},     {0xB4, 0xB4},
    {0xB8, 0xB8},     {0xD7, 0xD7},     {0xF7, 0xF7},     {0x2C2, 0x2C5},   {0x2D2, 0x2DF},   {0x2E5, 0x2EB},
    {0x2ED, 0x2ED},   {0x2EF, 0x2FF},   {0x384, 0x385},   {0x3F6, 0x3F6},   {0x482, 0x482},   {0x58D, 0x58F},
    {0x606, 0x608},   {0x60B, 0x60B},   {0x60E, 0x60F},   {0x2044, 0x2044}, {0x2052, 0x2052}, {0x207A, 0x207C},
    {0x208A, 0x208C}, {0x20A0, 0x20C0}, {0x2100, 0x2101}, {0x2103, 0x2106}, {0x2108, 0x2109}, {0x2114, 0x2114},
    {0x2116, 0x2118}, {0x211E, 0x2123}, {0x2125, 0x2125}, {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E},
    {0x213A, 0x213B}, {0x2140, 0x2144}, {0x214A, 0x214D}, {0x214F, 0x214F}, {0x218A, 0x218B}, {0x2190, 0x2307},
    {0x230C, 0x2328}, {0x232B, 0x2426}, {0x2440, 0x244A}, {0x249C, 0x24E9}, {0x2500, 0x2767}, {0x2794, 0x27C4},
    {0x27C7, 0x27E5}, {0x27F0, 0x2982}, {0x2999, 0x29D7}, {0x29DC, 0x29FB}, {0x29FE, 0x2B73}, {0x2B76, 0x2B95},
    {0x2B97, 0x2BFF}, {0x2CE5, 0x2CEA}, {0x2E80, 0x2FFB}, {0x3004, 0x3004}, {0x3012, 0x3013}, {0x3020, 0x3020},
    {0x3036, 0x3037}, {0x303E, 0x303F}, {0x309B, 0x309C}, {0x3190, 0x3191}, {0x3196, 0x319F}, {0x31C0, 0x31E3},
    {0x3200, 0x321E}, {0x322A, 0x3247}, {0x3250, 0x3250}, {0x3260, 0x327F}, {0x328A, 0x32B0}, {0x32C0, 0x33FF},
    {0x4DC0, 0x4DFF}, {0xA490, 0xA4C6}, {0xA700, 0xA716}, {0xA720, 0xA721}, {0xA789, 0xA78A}, {0xFB29, 0xFB29},
    {0xFDFC, 0xFDFD}, {0xFE62, 0xFE62}, {0xFE64, 0xFE66}, {0xFE69, 0xFE69}, {0xFF04, 0xFF04}, {0xFF0B, 0xFF0B},
    {0xFF1C, 0xFF1E}, {0xFF3E, 0xFF3E}, {0xFF40, 0xFF40}, {0xFF5C, 0xFF5C}, {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFE6},
    {0xFFE8, 0xFFEE}, {0xFFFC, 0xFFFD},
};

// One UTF-8 character at text[i]: its code point and length, or -1 and 1 for a byte that
// does not start a well-formed character (overlong forms and surrogates included).
std::pair<long, size_t> Decode(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    size_t length = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 0;
    // Checked before the following bytes are read, so a character cut off at the end of the text
    // is not read past. A reported length of 1 makes the caller try again at the next byte.
    if (length == 0 || i + length > text.size()) return {-1, 1};
    // The mask strips the length marker from the lead byte, leaving 5, 4 or 3 bits for lengths 2,
    // 3 and 4. For E2 82 AC that leaves 2; adding six bits from each following byte gives 0x82 and
    // then 0x20AC.
    long cp = b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {-1, 1};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code point that needs this many bytes. E0 80 AF decodes to 0x2F, which is below
    // 0x800, so it is rejected as an overlong form.
    const long minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
    return {cp, length};
}

}  // namespace

// Copies the original bytes of each character that keep accepts, so kept text is unchanged. keep
// gets -1 for a malformed byte and must decide on it. Decode reports a length of at least 1, so
// the loop always moves on.
template <class Keep>
std::string StringExtention::FilterCodePoints(const std::string& text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto [cp, length] = Decode(text, i);
        if (keep(cp)) out.append(text, i, length);
        i += length;
    }
    return out;
}

bool StringExtention::CheckingSpecialText(const std::string& text) {
    return text.find_first_of(specialChars) != std::string::npos;
}

bool StringExtention::IsEmailFormat(const std::string& text) {
    // The matcher recurses per character; an address is never longer than this anyway.
    if (text.size() > kMaxEmailLength) return false;
    // Built once, on the first call that passes the length check, and reused after that.
    static const eng::Regex email(emailPattern);
    return email.IsFullMatch(text);
}

std::string StringExtention::DeleteEmoji(const std::string& text) {
    // Malformed bytes are kept, and testing for them first keeps -1 away from the unsigned cast.
    // The joiner U+200D and the variation selectors are in the table too, so a joined emoji leaves
    // no invisible remains.
    return FilterCodePoints(text, [](long cp) { return cp < 0 || !InRanges(static_cast<char32_t>(cp), kEmoji); });
}

std::string StringExtention::FilterEmojiNSymbol(const std::string& source, bool useSurrogate, bool useSymbol) {
    return FilterCodePoints(source, [&](long cp) {
        if (cp < 0) return true;
        // Above U+FFFF only useSurrogate counts: U+1F600 is dropped when it is false, even with
        // useSymbol true. kSymbols therefore needs entries only up to U+FFFF, where '+' goes when
        // useSymbol is false.
        if (cp > 0xFFFF) return useSurrogate;
        return useSymbol || !InRanges(static_cast<char32_t>(cp), kSymbols);
    });
}

}  // namespace VexorLab
