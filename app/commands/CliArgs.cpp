#include "app/commands/CliArgs.h"

#include <charconv>

#include "app/bots/Bot.h"

namespace {
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

CLI::Validator FromParser(const std::string& description, std::function<std::string(const std::string&)> check) {
    return CLI::Validator([check = std::move(check)](std::string& text) { return check(text); }, description);
}
}  // namespace

std::optional<int> ParseIntAtLeast(const std::string& text, int min, std::string* error) {
    long long value = 0;
    constexpr long long kMax = 1000000000;
    if (!ParseWhole(text, value) || value < min) {
        *error = "expected a whole number of at least " + std::to_string(min) + ", got '" + text + "'";
        return std::nullopt;
    }
    if (value > kMax) {
        *error = "'" + text + "' is too large (at most " + std::to_string(kMax) + ")";
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<uint64_t> ParseSeed(const std::string& text, std::string* error) {
    uint64_t value = 0;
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
    const size_t dash = text.find('-');
    const std::string a = text.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
    std::string ignored;
    const auto first = ParseIntAtLeast(a, 1, &ignored);
    const auto last = ParseIntAtLeast(b, 1, &ignored);
    if (!first || !last) return fail("");
    if (*first > *last) return fail("the first stage is after the last");
    return StageRange{*first, *last};
}

CLI::Validator IntAtLeast(int min) {
    return FromParser("INT>=" + std::to_string(min), [min](const std::string& text) {
        std::string error;
        return ParseIntAtLeast(text, min, &error) ? std::string() : error;
    });
}

CLI::Validator SeedValue() {
    return FromParser("UINT64", [](const std::string& text) {
        std::string error;
        return ParseSeed(text, &error) ? std::string() : error;
    });
}

CLI::Validator StageRangeValue() {
    return FromParser("A-B", [](const std::string& text) {
        std::string error;
        return ParseStageRange(text, &error) ? std::string() : error;
    });
}

CLI::Validator BotName() {
    return FromParser(BotKindChoices(), [](const std::string& text) {
        return ParseBotKind(text) ? std::string() : "expected one of " + BotKindChoices() + ", got '" + text + "'";
    });
}

CLI::Validator OneOf(std::vector<std::string> choices) {
    std::string joined;
    for (const auto& c : choices) joined += (joined.empty() ? "" : "|") + c;
    return FromParser(joined, [choices, joined](const std::string& text) {
        for (const auto& c : choices)
            if (text == c) return std::string();
        return "expected one of " + joined + ", got '" + text + "'";
    });
}
