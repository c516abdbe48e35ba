#pragma once
// The platform's game services: sign-in, achievements, leaderboards and player statistics,
// through the engine's social interface once the game-services SDK is its platform.
#include <string>

#include "library/Method.h"
#include "library/VexorLab/MonoSingleton.h"

namespace VexorLab {

class SocialManager : public MonoSingleton<SocialManager> {
public:
    // Runs after an achievement report succeeds.
    Method::FunctionVoid CallBack;

    void Initialize();
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void AchievementReportProgress(const std::string& id, double percent = 100.0);
    void LeaderboardReportScore(long long score, const std::string& boardID);
    void LeaderboardLoadScores(const std::string& boardID);
    void HasDaysSinceLastPlayed();

protected:
    void OnSingletonAwake() override;
};

}  // namespace VexorLab
