#pragma once
// The engine's social interface: the active game-services platform of the current world,
// with its local user. Answers come through callbacks; a platform may answer at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AchievementInfo {
    std::string id;
    double percentCompleted = 0.0;
    bool completed = false;
};

struct ScoreInfo {
    std::string userID;
    long long value = 0;
    std::string formattedValue;
    std::string date;  // date and time of the score, as the platform writes it
};

class ILocalUser {
public:
    virtual ~ILocalUser() = default;
    virtual const std::string& userName() const = 0;
    virtual bool authenticated() const = 0;
    virtual void Authenticate(const std::function<void(bool success)>& done) = 0;
};

class ISocialPlatform {
public:
    virtual ~ISocialPlatform() = default;
    virtual ILocalUser& localUser() = 0;
    virtual void LoadAchievements(const std::function<void(const std::vector<AchievementInfo>&)>& done) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    // Closes the achievements or leaderboard screen if one is open (the back key's first
    // duty); true when one was.
    virtual bool CloseUI() { return false; }
    virtual void ReportProgress(const std::string& id, double percent, const std::function<void(bool)>& done) = 0;
    virtual void ReportScore(long long score, const std::string& boardID, const std::function<void(bool)>& done) = 0;
    virtual void LoadScores(const std::string& boardID,
                            const std::function<void(const std::vector<ScoreInfo>&)>& done) = 0;
};

class Social {
public:
    // The active platform of the current world; none until one is installed.
    static ISocialPlatform* Active();
    static void SetActive(std::shared_ptr<ISocialPlatform> platform);
};

}  // namespace eng
