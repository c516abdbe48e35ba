/*
 * Checks and corrects values for the stored progress of a profile against one table of keys, each
 * tied to a rule. Find turns a short name or stored key into a table entry and Apply runs that
 * entry's rule; Resolve uses both for a requested change, and Problems runs them over what is
 * already stored. Resolve only reads the store and hands back a Change, while Normalise is the one
 * function here that writes to it. The character count, free characters and top buff level come in
 * through Tables, which ShippedTables fills from the built-in assets.
 */
#include "data/ProfileRules.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "data/GameEnums.h"
#include "data/TableAssets.h"
#include "platform/PreferenceStore.h"

namespace {

enum class Rule { Flag, FrameRate, Stage, NotBelowZero, Best, Character, Inventory, AdsCount, BuffLevel };

// With perCharacter set, the short name takes the form "freeze:2" and the stored key
// "s22freezelevel_char2"; otherwise both names are matched whole.
struct KeyInfo {
    const char* shortName;
    const char* key;  // the whole key, or the prefix the character index follows
    Rule rule;
    bool perCharacter = false;
};

// The keys the game keeps on the device; they never change.
constexpr KeyInfo kKeys[] = {
    {"bgm-mute", "s22bgmmute", Rule::Flag},
    {"sfx-mute", "s22sfxmute", Rule::Flag},
    {"ghost", "s22ghost", Rule::Flag},
    {"framerate", "s22framerate", Rule::FrameRate},
    {"stage", "s22stage", Rule::Stage},
    {"gold", "s22gold", Rule::NotBelowZero},
    {"reward-owed", "s22rewardowed", Rule::NotBelowZero},
    {"best", "s22bestscore", Rule::Best},
    {"character", "s22character", Rule::Character},
    {"inventory", "s22characterInven", Rule::Inventory},
    {"fail-count", "s22stagefailcnt", Rule::NotBelowZero},
    {"ads", "s22characterAdsCnt", Rule::AdsCount, true},
    {"freeze", "s22freezelevel_char", Rule::BuffLevel, true},
    {"limittime", "s22limittimelevel_char", Rule::BuffLevel, true},
    {"coin", "s22coinlevel_char", Rule::BuffLevel, true},
    {"reward", "s22rewardlevel_char", Rule::BuffLevel, true},
};

// A null info means the name is not in kKeys, which is not an error. When error is set, info still
// points to the matched entry, but character stays 0 and key keeps the name as it was given.
struct Resolved {
    const KeyInfo* info = nullptr;
    int character = 0;
    std::string key;
    std::string error;
};

// Empty text gives false, so a per-character prefix with no index after it does not count as a
// stored key.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What is known of a stored key or short name, with the character index of a per-character one.
Resolved Find(const std::string& name, int characterCount) {
    Resolved r;
    r.key = name;
    for (const KeyInfo& info : kKeys) {
        std::string suffix;
        const std::string shortPrefix = std::string(info.shortName) + ":";
        if (!info.perCharacter) {
            // Compared whole rather than by prefix, because "s22character" is also the beginning
            // of "s22characterInven" and "s22characterAdsCnt".
            if (name != info.key && name != info.shortName) continue;
            r.info = &info;
            r.key = info.key;
            return r;
        }
        // The short form accepts any suffix, so "freeze:x" or "freeze:" is reported as a bad
        // character below. The stored form needs digits after the prefix; without them the search
        // goes on and the name may end up as an unknown key.
        if (name.rfind(shortPrefix, 0) == 0) {
            suffix = name.substr(shortPrefix.size());
        } else if (name.rfind(info.key, 0) == 0 && AllDigits(name.substr(std::string(info.key).size()))) {
            suffix = name.substr(std::string(info.key).size());
        } else {
            continue;
        }
        r.info = &info;
        const auto c = ProfileRules::ParseInt32(suffix);
        if (!c || *c < 1 || *c > characterCount) {
            r.error = "'" + name + "': the character must be a number from 1 to " + std::to_string(characterCount);
            return r;
        }
        r.character = *c;
        // Rebuilt from the parsed number, so "freeze:2" and "freeze:02" both lead to
        // "s22freezelevel_char2".
        r.key = info.key + std::to_string(*c);
        return r;
    }
    return r;
}

std::string Range(int lo, int hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

// Checks or normalises an integer for a rule; returns the refusal, empty when accepted.
std::string Apply(Rule rule, int stored, bool hasStored, int& value, std::string& note,
                  const ProfileRules::Tables& t) {
    // value is overwritten in place by the rules that correct instead of refusing; the request is
    // kept to detect that and word the note.
    const int asked = value;
    switch (rule) {
        case Rule::Flag:
            if (value != 0 && value != 1) return "must be 0 or 1";
            break;
        case Rule::FrameRate:
            if (value < 1 || value > 1000) return "must be a frame rate from 1 to 1000";
            break;
        case Rule::Stage:
            if (value < 1) value = 1;
            break;
        case Rule::NotBelowZero:
            value = std::max(0, value);
            break;
        case Rule::Best:
            // Without a stored score any value is accepted. With 500 stored, a request for 300
            // becomes 500. Returning from this case keeps its own note from being replaced by the
            // general one after the switch.
            if (hasStored) value = std::max(stored, value);
            if (value != asked) note = "the best score only rises; it stays " + std::to_string(value);
            return "";
        case Rule::Character:
            if (value < 1 || value > t.characterCount) return "must be a character from " + Range(1, t.characterCount);
            break;
        case Rule::AdsCount:
            if (value < 0) return "must be 0 or more";
            break;
        case Rule::BuffLevel:
            // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when
            // the upper bound is below the lower. With a final level of 5, 9 becomes 5 and 0
            // becomes 1.
            value = std::clamp(value, 1, std::max(1, t.finalBuffLevel));
            break;
        // Resolve and Problems both handle the inventory as text before they reach Apply.
        case Rule::Inventory: return "is a list of character digits, not a number";
    }
    if (value != asked) note = "stored as " + std::to_string(value) + " (asked for " + std::to_string(asked) + ")";
    return "";
}

// Reports only the first bad character. With four characters "135" fails on '5'; an empty
// inventory and repeated digits pass.
std::string InventoryProblem(const std::string& text, const ProfileRules::Tables& t) {
    for (const char c : text)
        if (c < '1' || c - '0' > t.characterCount)
            return "holds '" + std::string(1, c) + "'; it lists owned characters as digits from " +
                   Range(1, t.characterCount) + " without separators";
    return "";
}

// Ownership as the game tests it: a Free character, or its digit in the inventory text.
bool Owns(const eng::PreferenceStore& store, const ProfileRules::Tables& t, int character) {
    // Free characters count as owned even when the inventory does not list them.
    if (std::find(t.freeCharacters.begin(), t.freeCharacters.end(), character) != t.freeCharacters.end()) return true;
    return store.GetString("s22characterInven", "").find(std::to_string(character)) != std::string::npos;
}

}  // namespace

// Characters are numbered by their position in the table, starting at 1, not by their
// CHARACTER_INDEX field.
ProfileRules::Tables ProfileRules::ShippedTables() {
    Tables t;
    const auto& characters = Vexor53::ShippedTableCharacterAsset().GetDataArray();
    t.characterCount = static_cast<int>(characters.size());
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i].PRICE_TYPE == static_cast<int>(ePriceType::Free)) t.freeCharacters.push_back(static_cast<int>(i) + 1);
    const auto& buffs = Vexor53::ShippedTableBuffAsset().GetDataArray();
    // Takes the index of the last row, not the row count: rows indexed 0 to 5 give 5. This is the
    // top level only while the rows are in rising order. An empty table leaves the default of 1.
    if (!buffs.empty()) t.finalBuffLevel = buffs.back().BUFF_INDEX;
    return t;
}

// The whole text must be consumed, so "12x" gives none, as do "+5", " 5" and "2147483648"; "-5" is
// accepted.
std::optional<int> ProfileRules::ParseInt32(const std::string& text) {
    int out = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return out;
}

// Looks only at the form, with no limit on length, so Resolve can tell a number too large for 32
// bits from ordinary text. A lone sign gives false.
bool ProfileRules::LooksLikeInteger(const std::string& text) {
    const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return AllDigits(text.substr(start));
}

ProfileRules::Change ProfileRules::Resolve(const std::string& name, const std::string& value,
                                           const eng::PreferenceStore& store, const Tables& tables) {
    Change c;
    if (name.empty()) {
        c.error = "the key is empty";
        return c;
    }
    const Resolved r = Find(name, tables.characterCount);
    // Copied before the error check so that a refused change still carries a key.
    c.key = r.key;
    if (!r.error.empty()) {
        c.error = r.error;
        return c;
    }
    if (r.info && r.info->rule == Rule::Inventory) {
        if (std::string p = InventoryProblem(value, tables); !p.empty()) {
            c.error = "'" + value + "' " + p;
            return c;
        }
        c.textValue = value;
        return c;
    }
    const auto number = ParseInt32(value);
    // A known key must hold a number, so anything else is refused. For an unknown key
    // "99999999999" is refused as too large, while "12a" is kept as text.
    if (!number) {
        if (r.info) {
            c.error = "'" + value + "' is not a whole number within 32 bits; " + c.key + " holds one";
        } else if (LooksLikeInteger(value)) {
            c.error = "'" + value + "' does not fit 32 bits";
        } else {
            c.textValue = value;
        }
        return c;
    }
    c.isInt = true;
    c.intValue = *number;
    if (r.info) {
        // Apply changes c.intValue directly: "-5" for gold leaves 0 with the note "stored as 0
        // (asked for -5)". After a refusal intValue still holds the requested number, so callers
        // must look at error first.
        const std::string refusal = Apply(r.info->rule, store.GetInt(c.key), store.HasKey(c.key), c.intValue, c.note, tables);
        if (!refusal.empty()) c.error = c.key + " " + refusal + ", got " + value;
        // Lack of ownership gives a note, not a refusal. No earlier note is lost, because the
        // character rule either accepts the value unchanged or refuses it.
        if (refusal.empty() && r.info->rule == Rule::Character && !Owns(store, tables, c.intValue))
            c.note = "character " + value + " is not owned; the game will switch to the highest owned character";
    }
    return c;
}

std::vector<std::string> ProfileRules::Problems(const eng::PreferenceStore& store, const Tables& tables) {
    std::vector<std::string> out;
    for (const auto& e : store.All()) {
        const Resolved r = Find(e.key, tables.characterCount);
        // Keys outside kKeys have no rule to break and are passed over.
        if (!r.info) continue;
        const std::string at = e.key + ": ";
        if (!r.error.empty()) {
            out.push_back(at + "names no character of the table (1 to " + std::to_string(tables.characterCount) + ")");
            continue;
        }
        if (r.info->rule == Rule::Inventory) {
            if (e.isInt) {
                out.push_back(at + "stored as the number " + std::to_string(e.intValue) +
                              "; the game reads the inventory as text and finds no characters");
            } else if (std::string p = InventoryProblem(e.textValue, tables); !p.empty()) {
                out.push_back(at + p);
            }
            continue;
        }
        if (!e.isInt) {
            out.push_back(at + "stored as text; the game reads a number there and takes the default");
            continue;
        }
        // Apply works on a copy, so the comparison below can tell a corrected value from an
        // accepted one. Passing hasStored as false makes it ignore the INT_MIN argument and accept
        // any best score.
        int value = e.intValue;
        std::string note;
        // The stored value against itself: only values the setter would change are reported.
        const std::string refusal = Apply(r.info->rule, INT_MIN, false, value, note, tables);
        if (!refusal.empty()) {
            out.push_back(at + std::to_string(e.intValue) + " " + refusal);
        } else if (value != e.intValue) {
            out.push_back(at + std::to_string(e.intValue) + " is outside what the game stores; it is read as " +
                          std::to_string(value));
        }
    }
    return out;
}

std::vector<std::string> ProfileRules::Normalise(eng::PreferenceStore& store) {
    std::vector<std::string> out;
    // A missing key is left missing. Other values out of range, such as negative gold, are not
    // changed here; Problems reports them.
    if (store.HasKey("s22stage") && store.GetInt("s22stage", 1) < 1) {
        const int was = store.GetInt("s22stage", 1);
        store.SetInt("s22stage", 1);
        out.push_back("s22stage: the stored stage " + std::to_string(was) + " is below 1; stage 1 is played instead");
    }
    return out;
}

// Gold, stage, fail count and buff levels are limited for display by the same bounds as in Apply,
// without writing anything back. The best score and character are shown as read.
std::vector<std::string> ProfileRules::Summary(const eng::PreferenceStore& store, const Tables& tables) {
    std::vector<std::string> out;
    const auto line = [&](const std::string& name, const std::string& value) { out.push_back(name + ": " + value); };
    line("gold", std::to_string(std::max(0, store.GetInt("s22gold", 0))));
    if (const int owed = store.GetInt("s22rewardowed", 0); owed > 0)
        line("reward owed", std::to_string(owed) + " (paid into the gold when the game next starts)");
    line("stage", std::to_string(std::max(1, store.GetInt("s22stage", 1))));
    line("fail count", std::to_string(std::max(0, store.GetInt("s22stagefailcnt", 0))));
    line("best score", std::to_string(store.GetInt("s22bestscore", 0)));
    line("character", std::to_string(store.GetInt("s22character", 1)));
    std::string owned;
    for (int c = 1; c <= tables.characterCount; ++c)
        if (Owns(store, tables, c)) owned += (owned.empty() ? "" : " ") + std::to_string(c);
    line("owned characters", owned.empty() ? "none" : owned);
    std::string ads;
    for (int c = 1; c <= tables.characterCount; ++c) {
        const std::string key = "s22characterAdsCnt" + std::to_string(c);
        // Only characters with a stored count are listed, so a stored 0 appears and a missing key
        // does not.
        if (store.HasKey(key)) ads += (ads.empty() ? "" : ", ") + std::to_string(c) + ": " + std::to_string(store.GetInt(key, 0));
    }
    line("adverts watched", ads.empty() ? "none" : ads);
    for (int c = 1; c <= tables.characterCount; ++c) {
        std::string levels;
        bool any = false;
        for (const char* name : {"freeze", "limittime", "coin", "reward"}) {
            // Going through Find keeps the buff key prefixes in kKeys alone. The index is always
            // within range here, so the lookup cannot fail on the character.
            const Resolved r = Find(std::string(name) + ":" + std::to_string(c), tables.characterCount);
            any = any || store.HasKey(r.key);
            const int level = std::clamp(store.GetInt(r.key, 1), 1, std::max(1, tables.finalBuffLevel));
            levels += (levels.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(level);
        }
        // One stored buff key is enough to print all four levels, with missing ones read as 1:
        // freeze 3 alone gives "freeze 3, limittime 1, coin 1, reward 1" when the table reaches
        // level 3.
        if (any) line("buff levels of character " + std::to_string(c), levels);
    }
    return out;
}
