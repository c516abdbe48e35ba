#pragma once
// The rules of the stored progress for tools that edit or inspect a profile from outside
// the game: which keys the game keeps, their types, and how a value is normalised when the
// game's own setter would store it (gold never below 0, stage at least 1, buff levels
// within the buff table, the best score only rising, ...).
#include <optional>
#include <string>
#include <vector>

namespace eng {
class PreferenceStore;
}

class ProfileRules {
public:
    struct Tables {
        int characterCount = 0;   // rows of the character table
        int finalBuffLevel = 1;   // BUFF_INDEX of the last buff row
        std::vector<int> freeCharacters;  // indices of Free-priced characters
    };
    // The tables built into the program.
    static Tables ShippedTables();

    // What a tool asks to store, resolved to the key and value the game would keep.
    struct Change {
        std::string key;
        bool isInt = false;
        int intValue = 0;
        std::string textValue;
        std::string note;   // how the value was normalised, empty when stored as given
        std::string error;  // why the change is refused, empty when it is not
    };
    // name is a stored key ("s22gold", "s22freezelevel_char2") or a short name ("gold",
    // "stage", "character", "inventory", "ads:C", "freeze:C", "limittime:C", "coin:C",
    // "reward:C", "fail-count", "best", "framerate", "bgm-mute", "sfx-mute"). Keys the game
    // does not keep may be set too; a value that looks like a whole number is stored as an
    // integer and must then fit 32 bits.
    static Change Resolve(const std::string& name, const std::string& value, const eng::PreferenceStore& store,
                          const Tables& tables);

    // Stored values the game would not have written (a stage below 1, gold below 0, a text
    // where the game keeps a number, ...), one line each naming the key.
    static std::vector<std::string> Problems(const eng::PreferenceStore& store, const Tables& tables);

    // Puts right what would stop the game from playing (a stored stage below 1 has no stage
    // row): stores what the setter would have stored and returns one line per change. Call
    // before the game's managers read the profile.
    static std::vector<std::string> Normalise(eng::PreferenceStore& store);

    // The progress as the game reads it: gold, stage, characters, advert counts and buff
    // levels, one "name: value" line each.
    static std::vector<std::string> Summary(const eng::PreferenceStore& store, const Tables& tables);

    // Whole 32-bit number of a text, exact (no sign-less garbage, no spaces).
    static std::optional<int> ParseInt32(const std::string& text);
    static bool LooksLikeInteger(const std::string& text);
};
