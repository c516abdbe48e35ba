/*
 * Checks the mapping between JSON text and records that list their fields as pairs of name and
 * member. Reading parses the text and fills the members whose names match exactly, leaving the
 * others as they were; writing walks the same list in order. A mismatch throws JsonMappingError
 * with the path, the innermost field and the array index on the way, and the tests fix these
 * together with the wording of the reason. Inner sits in Outer both directly and in a list, so
 * that paths of several steps occur.
 */
#include "platform/JsonMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Inner {
    int A = 0;
    std::string B = "b";
    static auto Fields() { return std::tuple{eng::JsonField{"A", &Inner::A}, eng::JsonField{"B", &Inner::B}}; }
};

// Count, Ratio and Name have defaults other than zero and empty, so a test can see that reading
// left them alone.
struct Outer {
    int Count = 7;
    float Ratio = 0.25f;
    double Exact = 0;
    bool Flag = false;
    std::string Name = "default";
    std::vector<int> Numbers;
    Inner Child;
    std::vector<Inner> Children;
    // These strings are the keys looked up when reading, and their order is the order of the
    // written text.
    static auto Fields() {
        return std::tuple{eng::JsonField{"Count", &Outer::Count},       eng::JsonField{"Ratio", &Outer::Ratio},
                          eng::JsonField{"Exact", &Outer::Exact},       eng::JsonField{"Flag", &Outer::Flag},
                          eng::JsonField{"Name", &Outer::Name},         eng::JsonField{"Numbers", &Outer::Numbers},
                          eng::JsonField{"Child", &Outer::Child},       eng::JsonField{"Children", &Outer::Children}};
    }
};

// A single float, so that a comparison of the text or the bits concerns nothing but the number.
struct FloatRow {
    float F = 0;
    static auto Fields() { return std::tuple{eng::JsonField{"F", &FloatRow::F}}; }
};

using eng::JsonMapper;
using eng::JsonMappingError;

TEST(JsonMapper, MapsFieldsByExactNameAndKeepsDefaultsForAbsentOnes) {
    // Unknown is skipped together with everything nested in it.
    const auto out = JsonMapper::ReadText<Outer>(
        R"({"Count":3,"count":99,"Flag":true,"Numbers":[1,2],"Child":{"A":5},"Unknown":{"deep":[1]}})");
    EXPECT_EQ(out.Count, 3);  // "count" is another key and is ignored
    EXPECT_TRUE(out.Flag);
    EXPECT_EQ(out.Numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(out.Child.A, 5);
    EXPECT_EQ(out.Child.B, "b");  // absent in the nested object
    EXPECT_EQ(out.Ratio, 0.25f);
    EXPECT_EQ(out.Name, "default");
    EXPECT_TRUE(out.Children.empty());
}

TEST(JsonMapper, MapOntoAnExistingValueLeavesAbsentFieldsAlone) {
    Outer out;
    out.Name = "kept";
    // ReadText returns a new record, while Map fills one the caller already has. Name therefore
    // stays at the value set above and does not fall back to its default.
    JsonMapper::Map(JsonMapper::Parse(R"({"Count":1})"), out);
    EXPECT_EQ(out.Count, 1);
    EXPECT_EQ(out.Name, "kept");
}

// One faulty text and the error it has to give. An index of -1 means that the path passes through
// no array element.
struct WrongTypeCase {
    const char* json;
    const char* path;
    const char* field;
    int index;
    const char* reason;  // names what was expected and the value that was found
};

class JsonMapperWrongType : public testing::TestWithParam<WrongTypeCase> {};

TEST_P(JsonMapperWrongType, NamesTheFieldAndTheIndexOnTheWay) {
    const WrongTypeCase& c = GetParam();
    try {
        JsonMapper::ReadText<Outer>(c.json);
        FAIL() << "no error for " << c.json;
    } catch (const JsonMappingError& e) {
        EXPECT_EQ(e.pathText(), c.path);
        EXPECT_EQ(e.field(), c.field);
        EXPECT_EQ(e.index(), c.index);
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos);
        // The reason is compared in full, while what() only has to contain the path, so the text
        // around it may change freely.
        EXPECT_EQ(e.reason(), c.reason);
    }
}

// Range errors are worded apart from type errors: 2147483648 is one more than a 32-bit int holds,
// and 1e39 exceeds the largest float, about 3.4e38. Field and index may come from different
// levels: in Children[2].A the field is A, while the index 2 belongs to the list above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonMapperWrongType,
    testing::Values(WrongTypeCase{R"({"Count":"3"})", "Count", "Count", -1,
                                  "expected a whole number, got the text \"3\""},
                    WrongTypeCase{R"({"Count":1.5})", "Count", "Count", -1,
                                  "expected a whole number, got the number 1.5"},
                    WrongTypeCase{R"({"Count":2147483648})", "Count", "Count", -1,
                                  "expected a 32-bit whole number, got the number 2147483648 (out of range)"},
                    WrongTypeCase{R"({"Count":null})", "Count", "Count", -1,
                                  "expected a whole number, got null"},
                    WrongTypeCase{R"({"Ratio":"0.5"})", "Ratio", "Ratio", -1,
                                  "expected a number, got the text \"0.5\""},
                    WrongTypeCase{R"({"Ratio":1e39})", "Ratio", "Ratio", -1,
                                  "expected a 32-bit number, got the number 1e+39 (out of range)"},
                    WrongTypeCase{R"({"Flag":2})", "Flag", "Flag", -1,
                                  "expected true or false (or 1 or 0), got the number 2"},
                    WrongTypeCase{R"({"Flag":"yes"})", "Flag", "Flag", -1,
                                  "expected true or false (or 1 or 0), got the text \"yes\""},
                    WrongTypeCase{R"({"Exact":[2]})", "Exact", "Exact", -1, "expected a number, got an array"},
                    WrongTypeCase{R"({"Name":5})", "Name", "Name", -1,
                                  "expected a string, got the number 5"},
                    WrongTypeCase{R"({"Numbers":[1,"x",3]})", "Numbers[1]", "Numbers", 1,
                                  "expected a whole number, got the text \"x\""},
                    WrongTypeCase{R"({"Numbers":{"a":1}})", "Numbers", "Numbers", -1,
                                  "expected an array, got an object"},
                    WrongTypeCase{R"({"Child":[]})", "Child", "Child", -1,
                                  "expected an object, got an array"},
                    WrongTypeCase{R"({"Children":[{"A":1},{"A":2},{"A":"three"}]})", "Children[2].A", "A", 2,
                                  "expected a whole number, got the text \"three\""}));

TEST(JsonMapper, NumbersConvertWhereNoValueIsLost) {
    // Whether a number counts as whole depends on its value and not on its spelling: 1e3 fits
    // Count, whereas the 1.5 in the cases above does not. Likewise, Flag takes 1 but not 2.
    const auto out = JsonMapper::ReadText<Outer>(R"({"Count":1e3,"Ratio":2,"Exact":-7,"Flag":1})");
    EXPECT_EQ(out.Count, 1000);
    EXPECT_EQ(out.Ratio, 2.0f);
    EXPECT_EQ(out.Exact, -7.0);
    EXPECT_TRUE(out.Flag);
    EXPECT_EQ(JsonMapper::ReadText<Outer>(R"({"Count":-2147483648})").Count, std::numeric_limits<int>::min());
}

TEST(JsonMapper, MalformedTextAndNonObjectsAreErrorsNotCrashes) {
    // The last two texts hold a byte that cannot occur in UTF-8 and a complete object with more
    // text after it; stopping at the first complete value would let the latter through.
    for (const char* text : {"", "{", "{\"Count\":}", "[1,2", "\"\xff\"", "{\"Count\":1}{"}) {
        EXPECT_THROW(JsonMapper::ReadText<Outer>(text), JsonMappingError) << text;
    }
    EXPECT_THROW(JsonMapper::ReadText<Outer>("[]"), JsonMappingError);
    EXPECT_THROW(JsonMapper::ReadText<Outer>("42"), JsonMappingError);
    // With 100000 nested arrays, recursion without a depth limit could exhaust the stack, which
    // would end the process where an exception is expected.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(JsonMapper::ReadText<Outer>("{\"Children\":" + deep + "}"), JsonMappingError);
}

TEST(JsonMapper, WritesFieldsInDeclaredOrder) {
    Outer value;
    value.Numbers = {3};
    value.Children = {Inner{1, "x"}};
    // Exact holds a whole value and is still written as 0.0, so floating-point fields keep their
    // decimal point.
    EXPECT_EQ(JsonMapper::WriteText(value),
              R"({"Count":7,"Ratio":0.25,"Exact":0.0,"Flag":false,"Name":"default","Numbers":[3],)"
              R"("Child":{"A":0,"B":"b"},"Children":[{"A":1,"B":"x"}]})");
}

// Returns the bit pattern of a float, since == would treat -0 and 0 as equal. Copying the bytes
// avoids the undefined behaviour of reading a float through an integer pointer.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(JsonMapper, FloatsRoundTripExactlyInTheirShortestText) {
    struct Case {
        float value;
        const char* text;
    };
    // 16777217 is 2^24 + 1, which a float cannot hold. The literal already rounds to 16777216, and
    // that is the text expected.
    for (const Case& c : {Case{0.5f, "0.5"}, Case{0.1f, "0.1"}, Case{1.05f, "1.05"}, Case{2.0f, "2.0"},
                          Case{-0.0f, "-0.0"}, Case{0.35f, "0.35"}, Case{16777217.0f, "16777216.0"}}) {
        EXPECT_EQ(JsonMapper::WriteText(FloatRow{c.value}), std::string("{\"F\":") + c.text + "}");
    }
    // Takes in the largest finite float, the smallest normal one and the smallest subnormal one
    // (1e-45f), where a digit too few can read back as a neighbouring value.
    for (float f : {0.1f, 1.15f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 123456.789f, -2.5e-7f, 0.3f}) {
        const auto back = JsonMapper::ReadText<FloatRow>(JsonMapper::WriteText(FloatRow{f}));
        EXPECT_EQ(Bits(back.F), Bits(f)) << f;
    }
}

TEST(JsonMapper, NonFiniteFloatsCannotBeWritten) {
    try {
        // JSON has no number for NaN or infinity. The first record is valid, so the path has to
        // single out the second; the root is an array without a name, so the path begins with the
        // bracket.
        JsonMapper::WriteText(std::vector<FloatRow>{FloatRow{1}, FloatRow{std::nanf("")}});
        FAIL();
    } catch (const JsonMappingError& e) {
        EXPECT_EQ(e.pathText(), "[1].F");
    }
    EXPECT_THROW(JsonMapper::WriteText(FloatRow{std::numeric_limits<float>::infinity()}), JsonMappingError);
}

TEST(JsonMapper, DumpReplacesInvalidUtf8InsteadOfFailing) {
    // Reading refuses this byte as malformed text, but writing has to succeed with it.
    Inner value{1, "ok\xff"};
    EXPECT_NO_THROW(JsonMapper::WriteText(value));
}

}  // namespace
