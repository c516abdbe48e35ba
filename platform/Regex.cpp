// GCC 12 reports a false maybe-uninitialized inside the std::function members of
// libstdc++'s regex compiler when building with the sanitizers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "platform/Regex.h"

namespace eng {

// The pattern is compiled once here and reused by every call on the object.
Regex::Regex(const std::string& pattern) : pattern_(pattern), re_(pattern, std::regex::ECMAScript) {}

bool Regex::IsMatch(const std::string& text) const { return std::regex_search(text, re_); }

bool Regex::IsFullMatch(const std::string& text) const { return std::regex_match(text, re_); }

std::optional<std::vector<std::string>> Regex::Match(const std::string& text) const {
    std::smatch m;
    if (!std::regex_search(text, m, re_)) return std::nullopt;
    std::vector<std::string> groups;
    groups.reserve(m.size());
    // A group that took no part in the match gives an empty string, so indexes still follow the
    // pattern: (a)|(b) on "b" gives "b", "", "b".
    for (const auto& g : m) groups.push_back(g.str());
    return groups;
}

std::vector<std::string> Regex::Matches(const std::string& text) const {
    std::vector<std::string> out;
    // Empty matches are listed too, and the iterator steps past them itself: x* on "ab" gives
    // three empty strings.
    for (std::sregex_iterator it(text.begin(), text.end(), re_), end; it != end; ++it)
        out.push_back(it->str());
    return out;
}

std::string Regex::ReplaceAll(const std::string& text, const Evaluator& evaluator) const {
    std::string out;
    out.reserve(text.size());
    // Marks the end of the last match, where unchanged text resumes. With \d+ replaced by "#",
    // "a1b22" is built as "a", "#", "b", "#".
    auto copiedUpTo = text.begin();
    for (std::sregex_iterator it(text.begin(), text.end(), re_), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(copiedUpTo, m[0].first);
        out += evaluator(m);
        copiedUpTo = m[0].second;
    }
    out.append(copiedUpTo, text.end());
    return out;
}

std::string Regex::ReplaceAll(const std::string& text, const std::string& pattern,
                              const Evaluator& evaluator) {
    // Compiles the pattern on each call, so a malformed one throws from here.
    return Regex(pattern).ReplaceAll(text, evaluator);
}

}  // namespace eng
