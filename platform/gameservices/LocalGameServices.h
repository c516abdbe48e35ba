#pragma once
// The game-services SDK of the desktop: a local one. The local player is the OS user,
// achievements and leaderboards come from the definitions asset, progress and scores are
// kept in the world's progress store, and the achievements and leaderboard screens are
// panels of ordinary UI objects in the window.
#include <memory>
#include <optional>
#include <string>

#include "platform/Object.h"
#include "platform/gameservices/GameServicesStore.h"
#include "platform/gameservices/Social.h"

namespace eng {

class GameObject;

struct GameServicesConfiguration {
    bool requireSignInForReports = true;
    static GameServicesConfiguration Default() { return {}; }
};

struct PlayerStats {
    std::optional<int> daysSinceLastPlayed;
    bool HasDaysSinceLastPlayed() const { return daysSinceLastPlayed.has_value(); }
};

class LocalGameServices;

// The SDK's own local-user type.
class LocalPlayer : public ILocalUser {
public:
    explicit LocalPlayer(LocalGameServices& services) : services_(services) {}
    const std::string& userName() const override { return name_; }
    bool authenticated() const override { return authenticated_; }
    void Authenticate(const std::function<void(bool success)>& done) override;
    // Status 0: fresh statistics; -1: the ones fetched earlier in this run (cached).
    void GetStats(const std::function<void(int status, const PlayerStats&)>& done);

private:
    LocalGameServices& services_;
    std::string name_;
    bool authenticated_ = false;
    bool statsFetched_ = false;
    PlayerStats stats_;
};

class LocalGameServices : public ISocialPlatform {
public:
    // The current world's SDK, made by InitializeInstance (none before).
    static LocalGameServices* Instance();
    static void InitializeInstance(const GameServicesConfiguration& configuration);
    static void SetDebugLog(bool enabled);
    // Installs the SDK as the world's social platform.
    static void Activate();

    ILocalUser& localUser() override { return player_; }
    void LoadAchievements(const std::function<void(const std::vector<AchievementInfo>&)>& done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    bool CloseUI() override;
    void ReportProgress(const std::string& id, double percent, const std::function<void(bool)>& done) override;
    void ReportScore(long long score, const std::string& boardID, const std::function<void(bool)>& done) override;
    void LoadScores(const std::string& boardID,
                    const std::function<void(const std::vector<ScoreInfo>&)>& done) override;

    GameServicesStore& store() { return store_; }
    bool debugLog() const { return debugLog_; }
    // The screen on show, if any.
    GameObject* panel() const;
    // The pictures the screens are drawn with, by resource path (the game registers them).
    static constexpr const char* kFrameSprite = "Image/UI/Popup";
    static constexpr const char* kCardSprite = "Image/UI/Card";
    static constexpr const char* kDoneCardSprite = "Image/UI/CardDone";
    static constexpr const char* kTrophySprite = "Image/UI/Trophy";
    static constexpr const char* kBestSprite = "Image/UI/Best";
    static constexpr const char* kButtonSprite = "Image/UI/ButtonYellow";

private:
    friend class LocalPlayer;
    LocalGameServices(const GameServicesConfiguration& configuration, GameServicesDefinitions definitions);
    struct PanelRow {
        std::string title;
        std::vector<std::string> details;
        bool done = false;  // unlocked, or a board with scores: a gold card, its icon lit
    };
    void ShowPanel(const std::string& name, const std::string& heading, const std::vector<PanelRow>& rows,
                   const char* iconSprite);
    void Debug(const std::string& line) const;

    GameServicesConfiguration config_;
    GameServicesStore store_;
    LocalPlayer player_;
    bool debugLog_ = false;
    Ref<GameObject> panel_;
};

}  // namespace eng
