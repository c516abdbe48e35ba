#pragma once
// A small wrapper over std::regex (ECMAScript grammar): search, capture groups and
// replacement of every match by the text a callback makes from it.
//
// libstdc++ matches recursively, one stack frame per character a repetition consumes, so a
// single match that spans tens of thousands of characters can overflow the stack. Keep
// patterns to short matches (tokens, words, small groups) and scan long spans by hand.
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace eng {

class Regex {
public:
    using Evaluator = std::function<std::string(const std::smatch&)>;

    // Throws std::regex_error for a malformed pattern.
    explicit Regex(const std::string& pattern);

    const std::string& pattern() const { return pattern_; }

    // Whether some part of text matches.
    bool IsMatch(const std::string& text) const;
    // Whether the whole text matches.
    bool IsFullMatch(const std::string& text) const;
    // The group texts of the first match (group 0 is the whole match), none without a match.
    std::optional<std::vector<std::string>> Match(const std::string& text) const;
    // The whole-match texts of every non-overlapping match, left to right.
    std::vector<std::string> Matches(const std::string& text) const;

    // Replaces every non-overlapping match, left to right, by evaluator(match); the text
    // between matches is copied unchanged. The match object is valid only during the call.
    std::string ReplaceAll(const std::string& text, const Evaluator& evaluator) const;
    static std::string ReplaceAll(const std::string& text, const std::string& pattern,
                                  const Evaluator& evaluator);

private:
    std::string pattern_;
    std::regex re_;
};

}  // namespace eng
