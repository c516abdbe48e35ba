/*
 * Checks four text filters: one reports special characters, one recognises email addresses, one
 * deletes emoji, and one drops symbols and characters beyond U+FFFF unless told to keep them. The
 * two deleting filters leave spaces and other text in place and return bytes that are not valid
 * UTF-8 unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/StringExtention.h"

using VexorLab::StringExtention;

TEST(StringFilter, SpecialTextIsAnyOfTheListedCharacters) {
    // The last case passes its length of 8, because a string built from the literal alone would
    // end at the zero byte and never test what follows it.
    const struct {
        std::string text;
        bool special;
    } cases[] = {{"", false},
                 {"plain text 123", false},
                 {"a.b,c-d_e", false},
                 {"50%", true},
                 {"back\\slash", true},
                 {"quote\"", true},
                 {"it's", true},
                 {"a/b", true},
                 {"<tag>", true},
                 {"x=1", true},
                 {"~", true},
                 {"한글", false},
                 {std::string("nul\0byte", 8), false}};
    for (const auto& c : cases) EXPECT_EQ(StringExtention::CheckingSpecialText(c.text), c.special) << c.text;
}

TEST(StringFilter, EmailsMatchTheWholePattern) {
    const struct {
        const char* text;
        bool email;
    } cases[] = {
        {"player@example.com", true},
        {"first.last@mail.example.org", true},
        {"a@example.co", true},
        {"x-y_z@sub-domain.example.io", true},
        {"name@192.168.0.1", true},
        {"name@256.1.1.1", false},
        {"", false},
        {"@example.com", false},
        {"name@", false},
        {"name@example", false},
        {"name@example.comm1", false},
        {"two@@example.com", false},
        {"space in@example.com", false},
        {"name@example.com ", false},
        {"name@example.abcde", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtention::IsEmailFormat(c.text), c.email) << c.text;
    // The cast gives the null pointer a character pointer type; null counts as no address.
    EXPECT_FALSE(StringExtention::IsEmailFormat(static_cast<const char*>(nullptr)));
    // Far longer than any address: refused at once instead of matched character by character.
    EXPECT_FALSE(StringExtention::IsEmailFormat(std::string(200000, 'a') + "@example.com"));
}

TEST(StringFilter, EmojiAreDeletedAndEverythingElseKept) {
    // An emoji may span several code points, and its modifiers, joiners and variation selectors
    // have to go with it, or invisible remains would stay in the text.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"hi 😀!", "hi !"},
        {"👍🏽ok", "ok"},                      // skin tone modifier too
        {"👨‍👩‍👧 family", " family"},  // joined sequence
        {"❤️ love", " love"},                  // heart and its variation selector
        {"🇰🇷 flag", " flag"},
        {"1️⃣ one", "1 one"},  // the digit stays, the keycap goes
        {"한글 ☀ 날씨", "한글  날씨"},
        {"\xff\xfe bad", "\xff\xfe bad"},  // not UTF-8: kept as it is
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtention::DeleteEmoji(c.in), c.out) << c.in;
}

TEST(StringFilter, SurrogatesAndSymbolsAreFilteredUnlessAllowed) {
    // The two flags are independent gates. A character beyond U+FFFF, which UTF-16 writes as a
    // surrogate pair, needs useSurrogate even if it is a symbol, so the clef is dropped with
    // useSymbol alone. With both flags off, 1+1=2 $5 © loses +, =, $ and © and becomes 112 5 with
    // its last space kept.
    const struct {
        std::string in;
        bool useSurrogate, useSymbol;
        std::string out;
    } cases[] = {
        {"", false, false, ""},
        {"abc 123", false, false, "abc 123"},
        {"a😀b", false, false, "ab"},
        {"a😀b", true, false, "a😀b"},
        {"1+1=2 $5 ©", false, false, "112 5 "},
        {"1+1=2 $5 ©", false, true, "1+1=2 $5 ©"},
        {"→ ★ ₩ ∑", false, false, "   "},
        {"a😀+", true, true, "a😀+"},
        {"한글!", false, false, "한글!"},  // punctuation is not a symbol
        {"𝄞 clef", false, true, " clef"},  // beyond U+FFFF, though a symbol
        {"\xed\xa0\x80 lone surrogate bytes", false, false, "\xed\xa0\x80 lone surrogate bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringExtention::FilterEmojiNSymbol(c.in, c.useSurrogate, c.useSymbol), c.out) << c.in;
}
