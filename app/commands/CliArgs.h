#pragma once
// Checks of the headless commands' arguments. Each parser returns the value or explains what
// is wrong in words a person can act on; the CLI11 validators below turn that explanation
// into a usage error (exit code 2).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

struct StageRange {
    int first = 1;
    int last = 1;
};

// Larger counts and stage numbers are refused rather than left to overflow.
inline constexpr int kNoUpperBound = 1000000000;

// Each returns the value, or nothing with *error set.
std::optional<int> ParseIntInRange(const std::string& text, int min, int max, std::string* error);
inline std::optional<int> ParseIntAtLeast(const std::string& text, int min, std::string* error) {
    return ParseIntInRange(text, min, kNoUpperBound, error);
}
std::optional<uint64_t> ParseSeed(const std::string& text, std::string* error);
// "A-B" with 1 <= A <= B, or a single stage "A".
std::optional<StageRange> ParseStageRange(const std::string& text, std::string* error);

// Validators for CLI11 options, over the text as given.
CLI::Validator IntInRange(int min, int max = kNoUpperBound);
// A finite decimal number within [min, max].
CLI::Validator NumberInRange(double min, double max);
CLI::Validator SeedValue();
CLI::Validator StageRangeValue();
CLI::Validator BotName();
CLI::Validator OneOf(std::vector<std::string> choices);
