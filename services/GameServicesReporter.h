#pragma once
// Tells the game services what the player did: at the end of every run, the achievements
// it earned (by the rules of the game-services asset) and the floor reached on the mode's
// leaderboard; it also keeps one come-back reminder in the notification queue. It watches
// the stage controller instead of being called by it, so no rule of play depends on it.
#include <set>
#include <string>
#include <vector>

#include "data/GameEnums.h"
#include "library/MonoSingleton.h"

class GameServicesReporter : public MonoSingleton<GameServicesReporter> {
public:
    struct AchievementRule {
        std::string id;
        std::string title;  // as the player reads it (the id when the asset gives none)
        bool clear = false;
        eStageMode mode = eStageMode::None;  // None: any mode
        int stageAtLeast = 0;
        float timeLeftAtLeast = 0.f;  // a share of the time limit
    };
    struct BoardRule {
        std::string id;
        eStageMode mode = eStageMode::None;
    };
    struct RunReport {
        bool success = false;
        eStageMode mode = eStageMode::None;
        int stage = 0;  // the stage number the player played
        int floor = 0;
        float timeLeftShare = 0.f;
    };

    // The rules of a game-services asset; unusable rules are skipped and explained.
    static void ParseRules(const std::string& json, std::vector<AchievementRule>& achievements,
                           std::vector<BoardRule>& boards, std::vector<std::string>* problems);
    static bool Earns(const AchievementRule& rule, const RunReport& run);

    std::vector<AchievementRule> AchievementRules;
    std::vector<BoardRule> BoardRules;
    // The reminder queued for the player's absence.
    static constexpr int kReminderHours = 20;

    // Also tells the player, in a toast, of an achievement this run unlocked.
    void Report(const RunReport& run);
    // The toast of an unlock: the first title, and how many more came with it.
    static std::string UnlockToastText(const std::string& title, size_t more);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void QueueReminder(int stage);

    std::set<std::string> reported_;
    int seenResults_ = -1;
    bool playing_ = false;
    RunReport current_;
    float limitTime_ = 0.f;
};
