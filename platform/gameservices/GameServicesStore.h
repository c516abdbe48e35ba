#pragma once
// The local game services' data: the achievements and leaderboards a definitions asset
// declares, and the player's progress and scores, kept in the progress store.
//
// Definitions asset (JSON):
//   {"achievements": [{"id": "first_clear", "title": "...", "description": "..."}, ...],
//    "leaderboards": [{"id": "best_floor_chaser", "title": "..."}, ...]}
// Ids are letters, digits and underscores. Other keys are left to the game.
//
// Stored keys: "s22achievement_{id}" (progress in hundredths of a percent, 10000 complete),
// "s22achievementdate_{id}" (when it was completed, ms since the epoch, as text),
// "s22leaderboard_{id}" (the best scores, JSON text), "s22lastplayedday" (days since the
// epoch of the last sign-in).
#include <optional>
#include <string>
#include <vector>

#include "platform/gameservices/Social.h"

namespace eng {

class PreferenceStore;

struct AchievementDef {
    std::string id, title, description;
};
struct LeaderboardDef {
    std::string id, title;
};

struct GameServicesDefinitions {
    std::vector<AchievementDef> achievements;
    std::vector<LeaderboardDef> leaderboards;

    // Entries that cannot be used are skipped and explained in *problems (one line each); a
    // text that is not a definitions object gives no definitions.
    static GameServicesDefinitions Parse(const std::string& json, std::vector<std::string>* problems);
    const AchievementDef* FindAchievement(const std::string& id) const;
    const LeaderboardDef* FindLeaderboard(const std::string& id) const;
};

class GameServicesStore {
public:
    static constexpr int kBoardSize = 10;

    GameServicesStore(PreferenceStore& prefs, GameServicesDefinitions definitions)
        : prefs_(prefs), defs_(std::move(definitions)) {}

    const GameServicesDefinitions& definitions() const { return defs_; }

    // Progress never goes down; false for an id the definitions do not hold.
    bool ReportProgress(const std::string& id, double percent, long long nowMs);
    std::vector<AchievementInfo> Achievements() const;
    std::optional<long long> CompletedAt(const std::string& id) const;
    // Keeps the best kBoardSize scores, highest first; false for an unknown board.
    bool ReportScore(const std::string& boardID, long long score, const std::string& userID, long long nowMs);
    std::vector<ScoreInfo> Scores(const std::string& boardID) const;

    // Days since the last sign-in before this one (none on the first), then notes today.
    std::optional<int> SignIn(long long nowMs);

    // Text of the achievements and leaderboard screens, one line a row.
    std::vector<std::string> AchievementLines() const;
    std::vector<std::string> LeaderboardLines(size_t perBoard = kBoardSize) const;

    static std::string FormatDate(long long ms);

private:
    PreferenceStore& prefs_;
    GameServicesDefinitions defs_;
};

}  // namespace eng
