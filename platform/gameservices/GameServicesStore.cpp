/*
 * Turns a JSON text into achievement and leaderboard definitions, and keeps progress, scores and
 * the last sign-in day in the preference store. Both report methods check the id against the
 * definitions before they write, under a key built from that id. The lists of achievements and
 * scores also start from the definitions, so stored values for an id no longer defined stay out of
 * them. Nothing is cached here: a read goes back to the store and tolerates damaged values. The
 * screen texts are built from these same reads.
 */
#include "platform/gameservices/GameServicesStore.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/PreferenceStore.h"

namespace eng {

namespace {

constexpr int kComplete = 10000;  // hundredths of a percent
constexpr long long kMsPerDay = 86'400'000;

// The parameter is unsigned char because std::isalnum is undefined for negative values, which a
// plain char can hold for bytes above 127.
bool ValidId(const std::string& id) {
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A missing key and a value of another type both give an empty string, so callers treat a title of
// 5 just like no title.
std::string TextField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct StoredScore {
    long long value = 0;
    std::string user;
    long long dateMs = 0;
};

// Parsing runs with exceptions off: broken text yields a discarded value, which is no array and so
// reads as an empty board. An entry without an integer value is skipped without losing the others,
// but the next ReportScore writes back only what was read here. The stored order is kept as it is.
std::vector<StoredScore> ReadBoard(const PreferenceStore& prefs, const std::string& id) {
    std::vector<StoredScore> out;
    const nlohmann::json j = nlohmann::json::parse(prefs.GetString("s22leaderboard_" + id, "[]"), nullptr, false);
    if (!j.is_array()) return out;
    for (const auto& e : j) {
        if (!e.is_object() || !e.contains("value") || !e["value"].is_number_integer()) continue;
        StoredScore s;
        s.value = e["value"].get<long long>();
        s.user = TextField(e, "user");
        // A score without a usable date gets 0, which FormatDate shows as 1970-01-01 00:00 UTC.
        s.dateMs = e.contains("date") && e["date"].is_number_integer() ? e["date"].get<long long>() : 0;
        out.push_back(s);
    }
    return out;
}

}  // namespace

GameServicesDefinitions GameServicesDefinitions::Parse(const std::string& json, std::vector<std::string>* problems) {
    GameServicesDefinitions defs;
    auto problem = [&](const std::string& line) {
        if (problems) problems->push_back(line);
    };
    nlohmann::json j;
    try {
        // This parse throws, unlike the one in ReadBoard, because the exception's message goes
        // into the problem list.
        j = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        problem(std::string("not JSON: ") + e.what());
        return defs;
    }
    if (!j.is_object()) {
        problem("not a JSON object");
        return defs;
    }
    // A missing or mistyped list is reported and replaced by an empty array, so the other list
    // still loads.
    auto list = [&](const char* key) {
        auto it = j.find(key);
        if (it == j.end()) {
            problem(std::string("no \"") + key + "\" list");
            return nlohmann::json::array();
        }
        if (!it->is_array()) {
            problem(std::string("\"") + key + "\" is not a list");
            return nlohmann::json::array();
        }
        return *it;
    };
    // Checks one entry and fills in its id and title. Ids are compared with both lists accepted so
    // far, so an achievement and a leaderboard cannot share one, and the first use wins. A
    // rejected entry does not reserve its id. The index in the message is the place in the asset,
    // not in the accepted list.
    auto entry = [&](const char* key, size_t i, const nlohmann::json& e, std::string& id, std::string& title) {
        const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        // The comma operator records the problem and then makes false the result of the return.
        if (!e.is_object()) return problem(where + " is not an object"), false;
        id = TextField(e, "id");
        title = TextField(e, "title");
        if (!ValidId(id)) return problem(where + ": id \"" + id + "\" is not letters, digits and underscores"), false;
        if (title.empty()) return problem(where + " (" + id + ") has no title"), false;
        if (defs.FindAchievement(id) || defs.FindLeaderboard(id))
            return problem(where + ": id \"" + id + "\" is used twice"), false;
        return true;
    };
    const nlohmann::json achievements = list("achievements");
    for (size_t i = 0; i < achievements.size(); ++i) {
        AchievementDef d;
        if (entry("achievements", i, achievements[i], d.id, d.title)) {
            // A description is optional: without one it stays empty and no problem is recorded.
            d.description = TextField(achievements[i], "description");
            defs.achievements.push_back(d);
        }
    }
    const nlohmann::json boards = list("leaderboards");
    for (size_t i = 0; i < boards.size(); ++i) {
        LeaderboardDef d;
        if (entry("leaderboards", i, boards[i], d.id, d.title)) defs.leaderboards.push_back(d);
    }
    return defs;
}

// The pointer leads into the vector, so it holds only until that vector is changed or destroyed.
const AchievementDef* GameServicesDefinitions::FindAchievement(const std::string& id) const {
    for (const auto& d : achievements)
        if (d.id == id) return &d;
    return nullptr;
}

const LeaderboardDef* GameServicesDefinitions::FindLeaderboard(const std::string& id) const {
    for (const auto& d : leaderboards)
        if (d.id == id) return &d;
    return nullptr;
}

bool GameServicesStore::ReportProgress(const std::string& id, double percent, long long nowMs) {
    if (!defs_.FindAchievement(id) || !std::isfinite(percent)) return false;
    const int hundredths = static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0) * 100.0));
    const std::string key = "s22achievement_" + id;
    const int before = prefs_.GetInt(key, 0);
    // Equal or lower progress counts as success but writes nothing, so reporting 100 again leaves
    // the first completion date in place.
    if (hundredths <= before) return true;
    prefs_.SetInt(key, hundredths);
    if (hundredths >= kComplete) prefs_.SetString("s22achievementdate_" + id, std::to_string(nowMs));
    // The value is read back, so the result tells whether the store now holds it.
    return prefs_.GetInt(key, 0) == hundredths;
}

// Gives one result per definition, in the same order; AchievementLines relies on that to pair them
// by index.
std::vector<AchievementInfo> GameServicesStore::Achievements() const {
    std::vector<AchievementInfo> out;
    for (const auto& d : defs_.achievements) {
        // Stored numbers outside the range are pulled into it, so 12000 reads as 100 percent.
        const int h = std::clamp(prefs_.GetInt("s22achievement_" + d.id, 0), 0, kComplete);
        out.push_back({d.id, h / 100.0, h >= kComplete});
    }
    return out;
}

// Text that std::stoll cannot read or that overflows gives no date, the same as a missing key.
std::optional<long long> GameServicesStore::CompletedAt(const std::string& id) const {
    const std::string text = prefs_.GetString("s22achievementdate_" + id, "");
    if (text.empty()) return std::nullopt;
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads the whole board, adds the score, sorts, cuts and writes it back. A score that does not
// make the board still returns true: with ten entries and a lowest of 50, a new 50 is sorted
// behind the old one and cut off.
bool GameServicesStore::ReportScore(const std::string& boardID, long long score, const std::string& userID,
                                    long long nowMs) {
    if (!defs_.FindLeaderboard(boardID)) return false;
    std::vector<StoredScore> board = ReadBoard(prefs_, boardID);
    board.push_back({score, userID, nowMs});
    // Highest first; of equal scores the earlier one ranks higher.
    std::stable_sort(board.begin(), board.end(),
                     [](const StoredScore& a, const StoredScore& b) { return a.value > b.value; });
    if (board.size() > kBoardSize) board.resize(kBoardSize);
    nlohmann::json j = nlohmann::json::array();
    for (const auto& s : board) j.push_back({{"value", s.value}, {"user", s.user}, {"date", s.dateMs}});
    // By default dump throws on invalid UTF-8, which a user name might contain; the replace
    // handler writes a substitute character instead.
    const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    prefs_.SetString("s22leaderboard_" + boardID, text);
    return prefs_.GetString("s22leaderboard_" + boardID, "") == text;
}

// An unknown board and a board without scores both give an empty list.
std::vector<ScoreInfo> GameServicesStore::Scores(const std::string& boardID) const {
    std::vector<ScoreInfo> out;
    if (!defs_.FindLeaderboard(boardID)) return out;
    for (const auto& s : ReadBoard(prefs_, boardID))
        out.push_back({s.user, s.value, std::to_string(s.value), FormatDate(s.dateMs)});
    return out;
}

// Days are counted at UTC midnight, not in spans of 24 hours: 86,399,999 ms is day 0 and
// 86,400,000 ms is day 1. The old day must be read before today overwrites it. A clock that was
// set back gives 0, not a negative count.
std::optional<int> GameServicesStore::SignIn(long long nowMs) {
    const int today = static_cast<int>(nowMs / kMsPerDay);
    std::optional<int> days;
    if (prefs_.HasKey("s22lastplayedday")) days = std::max(0, today - prefs_.GetInt("s22lastplayedday", today));
    prefs_.SetInt("s22lastplayedday", today);
    return days;
}

// Uses UTC whatever the local time zone; 90,061,000 ms gives "1970-01-02 01:01 UTC".
std::string GameServicesStore::FormatDate(long long ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

std::vector<std::string> GameServicesStore::AchievementLines() const {
    std::vector<std::string> lines;
    const auto states = Achievements();
    int done = 0;
    for (const auto& s : states) done += s.completed ? 1 : 0;
    lines.push_back("Achievements: " + std::to_string(done) + " of " + std::to_string(states.size()) + " unlocked");
    for (size_t i = 0; i < states.size(); ++i) {
        const AchievementDef& d = defs_.achievements[i];
        std::string state;
        if (states[i].completed) {
            const auto at = CompletedAt(d.id);
            state = "unlocked" + (at ? " " + FormatDate(*at) : std::string());
        } else {
            char pct[16];
            // Rounding down keeps a locked achievement from showing 100%: 9999 hundredths is
            // 99.99, which the format alone would round up.
            std::snprintf(pct, sizeof pct, "%.0f%%", std::floor(states[i].percentCompleted));
            state = pct;
        }
        lines.push_back((states[i].completed ? "[x] " : "[ ] ") + d.title + " - " + d.description + " (" + state + ")");
    }
    return lines;
}

// The rank is the place in the stored order, so equal scores get different numbers. A board's
// title appears even when perBoard is 0.
std::vector<std::string> GameServicesStore::LeaderboardLines(size_t perBoard) const {
    std::vector<std::string> lines;
    for (const auto& board : defs_.leaderboards) {
        lines.push_back(board.title);
        const auto scores = Scores(board.id);
        if (scores.empty()) lines.push_back("  (no scores yet)");
        for (size_t i = 0; i < scores.size() && i < perBoard; ++i)
            lines.push_back("  " + std::to_string(i + 1) + ". " + scores[i].formattedValue + "  " + scores[i].userID +
                            "  " + scores[i].date);
    }
    return lines;
}

}  // namespace eng
