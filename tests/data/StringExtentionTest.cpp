/*
 * Checks the escaping of text for JSON strings and the splitting of table cells at the bar into
 * whole numbers, floats or strings. A cell that is exactly N/A yields no value, whereas a piece
 * that does not parse throws CellFormatError, so a caller can tell an absent value from a
 * malformed one.
 */
#include "data/StringExtention.h"

#include <gtest/gtest.h>

namespace {

using VexorLab::CellFormatError;
using VexorLab::StringExtention;

TEST(StringExtention, EscapeStringValueEscapesQuoteBackslashAndSlashOnly) {
    EXPECT_EQ(StringExtention::EscapeStringValue(""), "");
    EXPECT_EQ(StringExtention::EscapeStringValue("plain text"), "plain text");
    EXPECT_EQ(StringExtention::EscapeStringValue("a\"b\\c/d"), "a\\\"b\\\\c\\/d");
    // Bytes of multi-byte characters and even a line break pass through unescaped.
    EXPECT_EQ(StringExtention::EscapeStringValue("\xED\x95\x9C\n"), "\xED\x95\x9C\n");
}

TEST(StringExtention, ArrayCells) {
    EXPECT_EQ(StringExtention::GetArrayInt("3|5|8"), (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(StringExtention::GetArrayInt("-4"), (std::vector<int>{-4}));
    EXPECT_EQ(StringExtention::GetArrayInt(" 1 | 2"), (std::vector<int>{1, 2}));
    EXPECT_FALSE(StringExtention::GetArrayInt("N/A"));
    EXPECT_THROW(StringExtention::GetArrayInt("n/a"), CellFormatError);  // the marker is case-sensitive
    // A comma groups thousands within a piece and does not separate pieces, so 1,250 is one
    // number.
    EXPECT_EQ(StringExtention::GetArrayFloat("0.5|1,250|2e1"), (std::vector<float>{0.5f, 1250.f, 20.f}));
    EXPECT_FALSE(StringExtention::GetArrayFloat("N/A"));
    // Text pieces keep empty entries and outer spaces, which the integer version refuses and trims
    // respectively.
    EXPECT_EQ(StringExtention::GetArrayString("a||b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(StringExtention::GetArrayString(" a | b "), (std::vector<std::string>{" a ", " b "}));
    EXPECT_EQ(StringExtention::GetArrayString("single"), (std::vector<std::string>{"single"}));
    EXPECT_FALSE(StringExtention::GetArrayString("N/A"));
    EXPECT_EQ(StringExtention::GetString("Fox"), "Fox");
    EXPECT_FALSE(StringExtention::GetString("N/A"));
    EXPECT_EQ(StringExtention::GetString("N/A "), "N/A ");  // only the exact marker means no value
}

TEST(StringExtention, PiecesThatAreNotNumbersAreFormatErrorsNamingThem) {
    // An empty cell counts as one empty piece, so it is an error and not an empty list.
    for (const char* cell : {"1|x|3", "1||3", "", "2147483648", "1.5"}) {
        EXPECT_THROW(StringExtention::GetArrayInt(cell), CellFormatError) << cell;
    }
    for (const char* cell : {"1|NaN", "1e39", "abc", "0.5|"}) {
        EXPECT_THROW(StringExtention::GetArrayFloat(cell), CellFormatError) << cell;
    }
    try {
        StringExtention::GetArrayInt("4|four");
        FAIL();
    } catch (const CellFormatError& e) {
        // The message quotes the faulty piece and also contains the whole cell.
        EXPECT_NE(std::string(e.what()).find("\"four\""), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("4|four"), std::string::npos);
    }
}

}  // namespace
