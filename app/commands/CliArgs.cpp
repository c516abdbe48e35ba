/*
 * Turns argument text into checked values, or into a message saying what was expected and what was
 * given. Numbers are read through ParseWhole, which accepts a text only if all of it is a number.
 * The validators run the same checks inside CLI11, drop the parsed value and return just the
 * message, so a command can parse the text again with the same outcome.
 */
#include "app/commands/CliArgs.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <type_traits>

#include "app/bots/Bot.h"
#include "platform/FloatChars.h"

namespace {
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    std::from_chars_result read;
    if constexpr (std::is_floating_point_v<T>) read = eng::FromChars(text.data(), end, out);
    else read = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // trailing text: "12x" yields 12 with ptr at the x. An integer too large for T fails through
    // ec.
    return read.ec == std::errc() && read.ptr == end;
}

// check returns an empty string to accept and an error text to refuse, which is CLI11's own
// convention. It sees the text as const, so the option's text is not rewritten.
CLI::Validator FromParser(const std::string& description, std::function<std::string(const std::string&)> check) {
    return CLI::Validator([check = std::move(check)](std::string& text) { return check(text); }, description);
}
}  // namespace

std::optional<int> ParseIntInRange(const std::string& text, int min, int max, std::string* error) {
    // Wider than int, so 3000000000 is read and then refused by the bounds; the cast below loses
    // nothing because both bounds are ints.
    long long value = 0;
    if (!ParseWhole(text, value) || value < min || value > max) {
        // The cap is said too: a number past it is refused as surely as one below the least.
        *error = max == kNoUpperBound
                     ? "expected a whole number of at least " + std::to_string(min) + " and at most " +
                           std::to_string(max) + ", got '" + text + "'"
                     : "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                           ", got '" + text + "'";
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<uint64_t> ParseSeed(const std::string& text, std::string* error) {
    uint64_t value = 0;
    // from_chars takes no minus sign for an unsigned type, so "-1" is refused here, where strtoull
    // would wrap it to the largest value.
    if (!ParseWhole(text, value)) {
        *error = "expected an unsigned 64-bit number (0 to 18446744073709551615), got '" + text + "'";
        return std::nullopt;
    }
    return value;
}

std::optional<StageRange> ParseStageRange(const std::string& text, std::string* error) {
    const auto fail = [&](const std::string& why) {
        *error = "expected a stage range A-B with 1 <= A <= B (or one stage A), got '" + text + "'" +
                 (why.empty() ? "" : ": " + why);
        return std::nullopt;
    };
    // Splits at the first dash: "3-8" gives 3 and 8, and "7" has no dash, so it becomes 7 to 7.
    // "-5" leaves an empty first part and "1-2-3" a second part of "2-3"; ParseIntInRange refuses
    // both.
    const size_t dash = text.find('-');
    const std::string a = text.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
    std::string ignored;
    const auto first = ParseIntInRange(a, 1, kNoUpperBound, &ignored);
    const auto last = ParseIntInRange(b, 1, kNoUpperBound, &ignored);
    if (!first || !last) return fail("");
    if (*first > *last) return fail("the first stage is after the last");
    return StageRange{*first, *last};
}

CLI::Validator IntInRange(int min, int max) {
    const std::string description =
        max == kNoUpperBound ? "INT>=" + std::to_string(min) : std::to_string(min) + ".." + std::to_string(max);
    return FromParser(description, [min, max](const std::string& text) {
        std::string error;
        return ParseIntInRange(text, min, max, &error) ? std::string() : error;
    });
}

CLI::Validator NumberInRange(double min, double max) {
    std::ostringstream description;
    description << "FLOAT in [" << min << " - " << max << "]";
    return FromParser(description.str(), [min, max](const std::string& text) {
        double value = 0.0;
        // NaN compares false with both ends, so the range alone would let it through.
        if (ParseWhole(text, value) && std::isfinite(value) && value >= min && value <= max) return std::string();
        std::ostringstream error;
        error << "expected a number from " << min << " to " << max << ", got '" << text << "'";
        return error.str();
    });
}

CLI::Validator SeedValue() {
    return FromParser("UINT64", [](const std::string& text) {
        std::string error;
        return ParseSeed(text, &error) ? std::string() : error;
    });
}

CLI::Validator StageRangeValue() {
    return FromParser("", [](const std::string& text) {
        std::string error;
        return ParseStageRange(text, &error) ? std::string() : error;
    });
}

CLI::Validator BotName() {
    return FromParser("", [](const std::string& text) {
        return ParseBotKind(text) ? std::string() : "expected one of " + BotKindChoices() + ", got '" + text + "'";
    });
}

CLI::Validator OneOf(std::vector<std::string> choices) {
    std::string joined;
    // The choices a and b give "a|b". The lambda copies both the list and this text, since the
    // validator outlives the call.
    for (const auto& c : choices) joined += (joined.empty() ? "" : "|") + c;
    return FromParser("", [choices, joined](const std::string& text) {
        for (const auto& c : choices)
            if (text == c) return std::string();
        return "expected one of " + joined + ", got '" + text + "'";
    });
}
