/*
 * Checks the rows of the stage, character and buff tables and returns the broken rules as a list,
 * empty when the table passes. Each Validate overload looks at the row count, then the keys, then
 * the cells row by row, and sends what it finds through an Issues collector that fills the result.
 * The collector keeps one issue for a cell, so the order of the checks decides which message is
 * seen: the general range comes before the stricter rule of a stage mode.
 */
#include "data/TableCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "data/GameEnums.h"
#include "data/InvariantNumber.h"

namespace Vexor53 {

namespace {

std::string Num(double v) { return VexorLab::InvariantNumber::FormatGeneral(v); }

// Holds a reference to the caller's vector, so an instance must not outlive it; the Validate
// methods keep both as locals, the vector declared first.
class Issues {
public:
    explicit Issues(std::vector<TableIssue>& out) : out_(out) {}
    // Issues about the whole table skip the reported_ set, so several can stand side by side, such
    // as too many rows and no free character.
    void Table(const std::string& message) { out_.push_back({-1, {}, message}); }
    // One issue per cell: the first rule a value breaks is the one reported. The cells
    // already reported are kept in a set, so a table with a fault on every row costs time
    // in proportion to its size.
    void Add(int row, const std::string& column, const std::string& message) {
        // emplace gives false in second when this row and column are already in the set, and the
        // later message is dropped.
        if (!reported_.emplace(row, column).second) return;
        out_.push_back({row, column, message});
    }

    // Written as !(value >= min) and not as value < min, since both comparisons are false for NaN
    // and only the negated form reports it. Above and Within do the same.
    void AtLeast(int row, const char* column, double value, double min) {
        if (!(value >= min)) Add(row, column, Num(value) + " is below " + Num(min));
    }
    void Above(int row, const char* column, double value, double min) {
        if (!(value > min)) Add(row, column, Num(value) + " must be above " + Num(min));
    }
    void Within(int row, const char* column, double value, double min, double max) {
        if (!(value >= min && value <= max))
            Add(row, column, Num(value) + " is outside " + Num(min) + " to " + Num(max));
    }
    // Catches infinity, which the lower bound checks accept. Called before AtLeast, so that NaN is
    // also reported as not finite.
    void Finite(int row, const char* column, float value) {
        if (!std::isfinite(value)) Add(row, column, "not a finite number");
    }

private:
    std::vector<TableIssue>& out_;
    std::set<std::pair<int, std::string>> reported_;
};

// Compares with ASCII ranges, so the result does not depend on the locale. A slash, dot, space or
// byte of a UTF-8 letter fails, and so does an empty name.
bool IsResourceName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Row r must hold key first + r. Each row is compared with its own position, not with the row
// before, so one missing key marks the rows after it too: keys 1, 2, 4, 5 with first 1 report 4
// where 3 is expected and 5 where 4 is expected. The sum is a long long and can't overflow.
template <class Row, class IndexOf>
void CheckKeys(Issues& issues, const std::vector<Row>& rows, const char* column, int first, IndexOf indexOf) {
    for (size_t r = 0; r < rows.size(); ++r) {
        const long long expected = first + static_cast<long long>(r);
        if (indexOf(rows[r]) != expected)
            issues.Add(static_cast<int>(r), column,
                       std::to_string(indexOf(rows[r])) + " where " + std::to_string(expected) +
                           " is expected (keys run from " + std::to_string(first) + " in order, without gaps)");
    }
}

}  // namespace

std::vector<TableIssue> TableCheck::Validate(const std::vector<TableStageJson>& rows) {
    std::vector<TableIssue> out;
    Issues issues(out);
    // With 10 rows the nine before the last are stages 1 to 9; with 9 rows they would start at 0.
    if (static_cast<int>(rows.size()) < kMinStageRows)
        issues.Table("the stage table has " + std::to_string(rows.size()) + " rows; at least " +
                     std::to_string(kMinStageRows) + " are needed (play past the last stage cycles through the nine before it)");
    CheckKeys(issues, rows, "STAGE_INDEX", 1, [](const TableStageJson& s) { return s.STAGE_INDEX; });

    for (size_t i = 0; i < rows.size(); ++i) {
        const TableStageJson& s = rows[i];
        const int r = static_cast<int>(i);
        issues.Within(r, "STAGE_THEME", s.STAGE_THEME, 1, 7);
        issues.Within(r, "STAGE_MODE", s.STAGE_MODE, 1, 5);
        for (auto [name, value] : {std::pair{"LIMIT_TIME", s.LIMIT_TIME}, {"GOAL_FLOOR", s.GOAL_FLOOR},
                                   {"ENEMY_COUNT", s.ENEMY_COUNT}, {"ENEMY_START_FLOOR", s.ENEMY_START_FLOOR},
                                   {"DIST_FLOOR_ENEMIES", s.DIST_FLOOR_ENEMIES}, {"ELEC_DIST_FLOOR_MIN", s.ELEC_DIST_FLOOR_MIN},
                                   {"ELEC_DIST_FLOOR_MAX", s.ELEC_DIST_FLOOR_MAX}, {"ITEM_DROP_INTERVAL", s.ITEM_DROP_INTERVAL},
                                   {"STAGE_REWARD", s.STAGE_REWARD}})
            issues.AtLeast(r, name, value, 0);
        for (auto [name, value] : {std::pair{"DROP_START_DELAY", s.DROP_START_DELAY}, {"DROP_INTERVAL", s.DROP_INTERVAL},
                                   {"ENEMY_JUMP_INTERVAL_MIN", s.ENEMY_JUMP_INTERVAL_MIN},
                                   {"ENEMY_JUMP_INTERVAL_MAX", s.ENEMY_JUMP_INTERVAL_MAX},
                                   {"ELEC_INTERVAL_TIME", s.ELEC_INTERVAL_TIME}}) {
            issues.Finite(r, name, value);
            issues.AtLeast(r, name, value, 0);
        }
        issues.Within(r, "ITEM_DROP_RATE", s.ITEM_DROP_RATE, 0, 1);
        issues.Within(r, "COIN_CHANCE", s.COIN_CHANCE, 0, 1);
        if (s.ENEMY_JUMP_INTERVAL_MIN > s.ENEMY_JUMP_INTERVAL_MAX)
            issues.Add(r, "ENEMY_JUMP_INTERVAL_MAX",
                       Num(s.ENEMY_JUMP_INTERVAL_MAX) + " is below ENEMY_JUMP_INTERVAL_MIN " + Num(s.ENEMY_JUMP_INTERVAL_MIN));
        if (s.ELEC_DIST_FLOOR_MIN > s.ELEC_DIST_FLOOR_MAX)
            issues.Add(r, "ELEC_DIST_FLOOR_MAX",
                       std::to_string(s.ELEC_DIST_FLOOR_MAX) + " is below ELEC_DIST_FLOOR_MIN " +
                           std::to_string(s.ELEC_DIST_FLOOR_MIN));
        // The model name becomes part of a resource path.
        if (!IsResourceName(s.SINGLE_ENEMY_MODEL))
            issues.Add(r, "SINGLE_ENEMY_MODEL",
                       "\"" + s.SINGLE_ENEMY_MODEL + "\" is not a model name (letters, digits, _ and - only)");

        // The cast does not check the number: one that names no mode matches no case and gets only
        // the common checks above.
        switch (static_cast<eStageMode>(s.STAGE_MODE)) {
            case eStageMode::Chaser:
                // A start floor of -2 has already failed the common limit of 0 and keeps that
                // message; what this line newly reports is 0.
                issues.AtLeast(r, "ENEMY_START_FLOOR", s.ENEMY_START_FLOOR, 1);
                issues.Above(r, "ENEMY_JUMP_INTERVAL_MIN", s.ENEMY_JUMP_INTERVAL_MIN, 0);
                issues.Above(r, "DROP_INTERVAL", s.DROP_INTERVAL, 0);
                break;
            case eStageMode::Shepherd:
                issues.AtLeast(r, "LIMIT_TIME", s.LIMIT_TIME, 1);
                issues.AtLeast(r, "ENEMY_COUNT", s.ENEMY_COUNT, 1);
                issues.AtLeast(r, "ENEMY_START_FLOOR", s.ENEMY_START_FLOOR, 1);
                // The spacing matters only from the second enemy on, so a single enemy may have 0.
                if (s.ENEMY_COUNT > 1) issues.AtLeast(r, "DIST_FLOOR_ENEMIES", s.DIST_FLOOR_ENEMIES, 1);
                issues.Above(r, "ENEMY_JUMP_INTERVAL_MIN", s.ENEMY_JUMP_INTERVAL_MIN, 0);
                break;
            case eStageMode::Race: {
                issues.Within(r, "ENEMY_COUNT", s.ENEMY_COUNT, 1, kMaxRacers);
                issues.Above(r, "ENEMY_JUMP_INTERVAL_MIN", s.ENEMY_JUMP_INTERVAL_MIN, 0);
                // Racer n starts at ENEMY_START_FLOOR + (n - 1) * DIST_FLOOR_ENEMIES. With start
                // 2, 4 racers and distance 3 the last starts on 2 + 3 * 3 = 11, so a goal of 11 is
                // reported and 12 passes. max keeps a count of 0 from subtracting a distance, and
                // long long holds the product of two ints.
                const long long lastStart = static_cast<long long>(s.ENEMY_START_FLOOR) +
                                            static_cast<long long>(std::max(0, s.ENEMY_COUNT - 1)) * s.DIST_FLOOR_ENEMIES;
                if (s.GOAL_FLOOR <= lastStart)
                    issues.Add(r, "GOAL_FLOOR",
                               std::to_string(s.GOAL_FLOOR) + " is not beyond the last racer's start floor " +
                                   std::to_string(lastStart));
                break;
            }
            case eStageMode::Electric:
                issues.AtLeast(r, "GOAL_FLOOR", s.GOAL_FLOOR, 1);
                issues.AtLeast(r, "LIMIT_TIME", s.LIMIT_TIME, 1);
                issues.Above(r, "ELEC_INTERVAL_TIME", s.ELEC_INTERVAL_TIME, 0);
                issues.AtLeast(r, "ELEC_DIST_FLOOR_MAX", s.ELEC_DIST_FLOOR_MAX, 1);
                break;
            case eStageMode::GoldBonus:
                issues.AtLeast(r, "GOAL_FLOOR", s.GOAL_FLOOR, 1);
                issues.Above(r, "DROP_INTERVAL", s.DROP_INTERVAL, 0);
                break;
            case eStageMode::None: break;
        }
    }
    return out;
}

std::vector<TableIssue> TableCheck::Validate(const std::vector<TableCharacterJson>& rows) {
    std::vector<TableIssue> out;
    Issues issues(out);
    if (rows.empty()) issues.Table("the character table has no rows");
    if (static_cast<int>(rows.size()) > kMaxCharacterRows)
        issues.Table("the character table has " + std::to_string(rows.size()) + " rows; at most " +
                     std::to_string(kMaxCharacterRows) +
                     " fit, since owned characters are stored as single decimal digits");
    CheckKeys(issues, rows, "CHARACTER_INDEX", 1, [](const TableCharacterJson& c) { return c.CHARACTER_INDEX; });
    bool anyFree = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableCharacterJson& c = rows[i];
        const int r = static_cast<int>(i);
        issues.Within(r, "PRICE_TYPE", c.PRICE_TYPE, 1, 3);
        const auto type = static_cast<ePriceType>(c.PRICE_TYPE);
        anyFree = anyFree || type == ePriceType::Free;
        if (type == ePriceType::Gold || type == ePriceType::Ads) issues.AtLeast(r, "PRICE", c.PRICE, 1);
        else issues.AtLeast(r, "PRICE", c.PRICE, 0);
        // Made anew for each row, so two characters may carry the same buff. 0 means no buff and
        // may repeat: 2, 0, 2 reports only OWN_BUFF_3.
        std::set<int> seen;
        for (auto [name, buff] : {std::pair{"OWN_BUFF_1", c.OWN_BUFF_1}, {"OWN_BUFF_2", c.OWN_BUFF_2}, {"OWN_BUFF_3", c.OWN_BUFF_3}}) {
            issues.Within(r, name, buff, 0, 4);
            if (buff != 0 && !seen.insert(buff).second)
                issues.Add(r, name, "buff " + std::to_string(buff) + " is listed twice");
        }
    }
    if (!rows.empty() && !anyFree)
        issues.Table("no character is Free (PRICE_TYPE 1): a new player would own none");
    return out;
}

std::vector<TableIssue> TableCheck::Validate(const std::vector<TableBuffJson>& rows) {
    std::vector<TableIssue> out;
    Issues issues(out);
    if (rows.size() < 2)
        issues.Table("the buff table has " + std::to_string(rows.size()) +
                     " rows; it needs row 0 (the baseline) and at least level 1, where owned buffs start");
    CheckKeys(issues, rows, "BUFF_INDEX", 0, [](const TableBuffJson& b) { return b.BUFF_INDEX; });
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableBuffJson& b = rows[i];
        const int r = static_cast<int>(i);
        for (auto [name, value] : {std::pair{"FREEZE_TIME", b.FREEZE_TIME}, {"LIMIT_TIME_PERCENT", b.LIMIT_TIME_PERCENT},
                                   {"REWARD_PERCENT", b.REWARD_PERCENT}}) {
            issues.Finite(r, name, value);
            issues.AtLeast(r, name, value, 0);
        }
        // Stricter than the list above, where 0 passes. It comes second, so -1 is reported once,
        // as below 0, and 0 as not above 0.
        issues.Above(r, "LIMIT_TIME_PERCENT", b.LIMIT_TIME_PERCENT, 0);
        // The first entry fixes the pair type of the list, here with an int value. A float column
        // added here would be cut to int before the check, so -0.5 would pass as 0; floats belong
        // in the list above.
        for (auto [name, value] : {std::pair{"FREEZE_BUFF_PRICE", b.FREEZE_BUFF_PRICE},
                                   {"LIMIT_TIME_BUFF_PRICE", b.LIMIT_TIME_BUFF_PRICE}, {"COIN_PER_GOLD", b.COIN_PER_GOLD},
                                   {"COIN_PER_GOLD_BUFF_PRICE", b.COIN_PER_GOLD_BUFF_PRICE},
                                   {"REWARD_PERCENT_BUFF_PRICE", b.REWARD_PERCENT_BUFF_PRICE}})
            issues.AtLeast(r, name, value, 0);
    }
    return out;
}

}  // namespace Vexor53
