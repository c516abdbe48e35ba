/*
 * Checks a wrapper over std::regex that searches within a text, matches a whole text, lists the
 * matches and replaces each one with what a callback returns.
 */
#include "platform/Regex.h"

#include <gtest/gtest.h>

namespace {

TEST(Regex, MatchGivesTheGroupsOfTheFirstMatch) {
    const eng::Regex re("([a-z]+)=(\\d+)");
    auto groups = re.Match("x; key=42, other=7");
    ASSERT_TRUE(groups);
    // Entry 0 is the whole match and the groups follow it; other=7 is a later match and is left
    // out.
    EXPECT_EQ(*groups, (std::vector<std::string>{"key=42", "key", "42"}));
    EXPECT_FALSE(re.Match("nothing here"));
    EXPECT_TRUE(re.IsMatch("a=1"));
    EXPECT_FALSE(re.IsFullMatch("a=1;"));
    EXPECT_EQ(re.Matches("a=1 b=22 c"), (std::vector<std::string>{"a=1", "b=22"}));
}

TEST(Regex, ReplaceAllHandsEveryMatchToTheCallbackAndKeepsTheRest) {
    const std::string out = eng::Regex::ReplaceAll("a_b_c-d_e", "_(.)", [](const std::smatch& m) {
        return "<" + m[1].str() + ">";
    });
    EXPECT_EQ(out, "a<b><c>-d<e>");
    EXPECT_EQ(eng::Regex("z").ReplaceAll("abc", [](const std::smatch&) { return std::string("!"); }), "abc");
    // An empty pattern matches before each character and once at the end, so two letters give
    // three dots.
    EXPECT_EQ(eng::Regex("").ReplaceAll("ab", [](const std::smatch&) { return std::string("."); }), ".a.b.");
    EXPECT_EQ(eng::Regex("^").ReplaceAll("", [](const std::smatch&) { return std::string("x"); }), "x");
}

TEST(Regex, MalformedPatternThrows) { EXPECT_THROW(eng::Regex("(unclosed"), std::regex_error); }

}  // namespace
