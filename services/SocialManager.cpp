/*
 * Passes sign-in, achievement, leaderboard and statistics requests to the active social platform
 * and handles the answers in callbacks. Waking configures and activates the local game services,
 * which has to happen before the other methods are of use. Each method fetches the active platform
 * afresh and quietly does nothing when there is none. Apart from CallBack, which runs after a
 * successful achievement report, results reach only the log.
 */
#include "services/SocialManager.h"

#include "platform/Log.h"
#include "platform/gameservices/LocalGameServices.h"
#include "platform/gameservices/Social.h"

namespace VexorLab {

void SocialManager::OnSingletonAwake() {
    // The configuration goes in first and activation comes last.
    eng::LocalGameServices::InitializeInstance(eng::GameServicesConfiguration::Default());
    eng::LocalGameServices::SetDebugLog(true);
    eng::LocalGameServices::Activate();
}

void SocialManager::Initialize() {
    eng::ISocialPlatform* social = eng::Social::Active();
    if (!social) return;
    // A failed sign-in is logged and not retried; achievements are requested only after a
    // successful one.
    social->localUser().Authenticate([](bool success) {
        if (!success) {
            eng::Log::Info("Failed to authenticate");
            return;
        }
        eng::Log::Info("Authenticated, checking achievements");
        // Fetched again, because the active platform may have changed while sign-in was under way.
        if (eng::ISocialPlatform* s = eng::Social::Active())
            s->LoadAchievements([](const std::vector<eng::AchievementInfo>& achievements) {
                if (achievements.empty()) {
                    eng::Log::Info("Error: no achievements found");
                } else {
                    eng::Log::Info("Got " + std::to_string(achievements.size()) + " achievements");
                }
            });
    });
}

namespace {
// Shows a screen at once when signed in; otherwise signs in first, and only a successful
// sign-in shows it.
template <class Show>
void ShowSignedIn(Show show) {
    eng::ISocialPlatform* social = eng::Social::Active();
    if (!social) return;
    if (social->localUser().authenticated()) return show(*social);
    // show is captured by copy, since the callback can run after this function has returned.
    social->localUser().Authenticate([show](bool success) {
        if (!success) return;
        if (eng::ISocialPlatform* s = eng::Social::Active()) show(*s);
    });
}
}  // namespace

void SocialManager::ShowAchievementsUI() {
    ShowSignedIn([](eng::ISocialPlatform& s) { s.ShowAchievementsUI(); });
}

void SocialManager::ShowLeaderboardUI() {
    ShowSignedIn([](eng::ISocialPlatform& s) { s.ShowLeaderboardUI(); });
}

void SocialManager::AchievementReportProgress(const std::string& id, double percent) {
    eng::ISocialPlatform* social = eng::Social::Active();
    if (!social) return;
    // The reference guards CallBack if the manager is gone when the answer comes; the log line is
    // written either way.
    social->ReportProgress(id, percent, [self = eng::Ref<SocialManager>(this)](bool success) {
        if (!success) {
            eng::Log::Info("Failed to report achievement");
            return;
        }
        // CallBack may be unset, so it is tested before the call.
        if (SocialManager* s = self.get(); s && s->CallBack) s->CallBack();
        eng::Log::Info("Successfully reported achievement progress");
    });
}

void SocialManager::LeaderboardReportScore(long long score, const std::string& boardID) {
    eng::ISocialPlatform* social = eng::Social::Active();
    if (!social) return;
    // Captures nothing, so it doesn't depend on the manager still existing.
    social->ReportScore(score, boardID, [](bool success) {
        eng::Log::Info(std::string("LeaderboardReportScore / ") + (success ? "True" : "False"));
    });
}

void SocialManager::LeaderboardLoadScores(const std::string& boardID) {
    eng::ISocialPlatform* social = eng::Social::Active();
    if (!social) return;
    social->LoadScores(boardID, [](const std::vector<eng::ScoreInfo>& scores) {
        if (scores.empty()) {
            eng::Log::Info("No scores loaded");
            return;
        }
        eng::Log::Info("Got " + std::to_string(scores.size()) + " scores");
        std::string text = "Leaderboard:\n";
        // One tab-indented line for each score: user id, formatted value, then date.
        for (const auto& s : scores) text += "\t" + s.userID + " " + s.formattedValue + " " + s.date + "\n";
        eng::Log::Info(text);
    });
}

void SocialManager::HasDaysSinceLastPlayed() {
    eng::ISocialPlatform* social = eng::Social::Active();
    if (!social) return;
    // Statistics exist only on the game services' own player type; for another kind of user the
    // cast gives null, which is logged as an error.
    auto* player = dynamic_cast<eng::LocalPlayer*>(&social->localUser());
    if (!player) {
        eng::Log::Error("HasDaysSinceLastPlayed: the local user is not a player of the game services");
        return;
    }
    player->GetStats([](int status, const eng::PlayerStats& stats) {
        // Status values of zero or below are accepted. The day count is optional, so it is tested
        // before it is dereferenced.
        if (status <= 0 && stats.HasDaysSinceLastPlayed())
            eng::Log::Info("It has been " + std::to_string(*stats.daysSinceLastPlayed) + " days");
    });
}

}  // namespace VexorLab
