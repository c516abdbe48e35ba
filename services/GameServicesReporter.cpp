/*
 * Once a frame this compares the stage controller's result count with the last one seen and turns
 * each change into one finished run. Awake fills the rule lists from the asset before any run is
 * judged. While play is on, Update keeps refreshing a snapshot of mode, stage and time limit; when
 * the count changes it completes that snapshot from the outcome and hands it to Report. Report
 * tests the rules with Earns, sends achievements and scores to the social manager, shows at most
 * one toast and renews the reminder.
 */
#include "services/GameServicesReporter.h"

#include <nlohmann/json.hpp>

#include "data/GameDataManager.h"
#include "library/GameUtility.h"
#include "platform/Log.h"
#include "platform/ServiceBackends.h"
#include "platform/gameservices/Social.h"
#include "services/NotificationManager.h"
#include "services/SocialManager.h"
#include "stage/GameMainManager.h"
#include "ui/GameUIManager.h"

namespace {

// QueueReminder finds its own queue entry by this tag, so adding and erasing must use the same
// text, or reminders would pile up.
constexpr const char* kReminderTag = "reminder";

// The match is exact and case-sensitive. An unknown name leaves the mode as the caller set it.
bool ModeByName(const std::string& name, eStageMode& mode) {
    const std::pair<const char*, eStageMode> modes[] = {{"Chaser", eStageMode::Chaser},
                                                        {"Shepherd", eStageMode::Shepherd},
                                                        {"Race", eStageMode::Race},
                                                        {"Electric", eStageMode::Electric},
                                                        {"GoldBonus", eStageMode::GoldBonus}};
    for (const auto& [n, m] : modes)
        if (name == n) return mode = m, true;
    return false;
}

}  // namespace

// Appends to both lists without clearing them, so parsing twice into the same vectors doubles the
// rules. The problems pointer may be null, in which case faults are skipped silently.
void GameServicesReporter::ParseRules(const std::string& json, std::vector<AchievementRule>& achievements,
                                      std::vector<BoardRule>& boards, std::vector<std::string>* problems) {
    auto problem = [&](const std::string& line) {
        if (problems) problems->push_back(line);
    };
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and ends the parse at the next line.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return;  // the game services explain an unusable asset themselves
    // A missing key counts as success and leaves the mode at None, which Earns reads as any mode.
    // A key that is present but wrong is refused, so a typing error cannot widen a rule to every
    // mode.
    auto mode = [&](const nlohmann::json& from, const std::string& where, eStageMode& out) {
        auto it = from.find("mode");
        if (it == from.end()) return true;
        if (it->is_string() && ModeByName(it->get<std::string>(), out)) return true;
        problem(where + ": \"mode\" is not one of Chaser, Shepherd, Race, Electric, GoldBonus");
        return false;
    };
    if (auto list = j.find("achievements"); list != j.end() && list->is_array()) {
        for (const auto& e : *list) {
            // Entries without a string id or any unlock conditions are passed over with no problem
            // line, unlike the faults found further down.
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || !e.contains("unlock")) continue;
            AchievementRule r;
            r.id = e["id"].get<std::string>();
            r.title = e.contains("title") && e["title"].is_string() ? e["title"].get<std::string>() : r.id;
            const auto& u = e["unlock"];
            const std::string where = "achievement " + r.id;
            if (!u.is_object()) {
                problem(where + ": \"unlock\" is not an object");
                continue;
            }
            // The type is tested first because value() throws when the key exists with a type it
            // cannot convert.
            if (u.contains("clear") && !u["clear"].is_boolean()) {
                problem(where + ": \"clear\" is not true or false");
                continue;
            }
            r.clear = u.value("clear", false);
            if (!mode(u, where, r.mode)) continue;
            if (u.contains("stageAtLeast")) {
                // The range is checked as long long before the value is read as int, so the
                // narrowing cannot change it. A number written as 3.0 is not an integer here and
                // is refused.
                if (!u["stageAtLeast"].is_number_integer() || u["stageAtLeast"].get<long long>() < 1 ||
                    u["stageAtLeast"].get<long long>() > 1000000) {
                    problem(where + ": \"stageAtLeast\" is not a stage number");
                    continue;
                }
                r.stageAtLeast = u["stageAtLeast"].get<int>();
            }
            if (u.contains("timeLeftAtLeast")) {
                if (!u["timeLeftAtLeast"].is_number() || u["timeLeftAtLeast"].get<double>() < 0.0 ||
                    u["timeLeftAtLeast"].get<double>() > 1.0) {
                    problem(where + ": \"timeLeftAtLeast\" is not a share from 0 to 1");
                    continue;
                }
                r.timeLeftAtLeast = u["timeLeftAtLeast"].get<float>();
            }
            // Reached only when each condition given was valid; one bad condition drops the whole
            // rule instead of leaving it easier to earn.
            achievements.push_back(r);
        }
    }
    if (auto list = j.find("leaderboards"); list != j.end() && list->is_array()) {
        for (const auto& e : *list) {
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
            BoardRule b;
            b.id = e["id"].get<std::string>();
            // A board must name its mode, since Report compares modes directly and None is no
            // wildcard there.
            if (!e.contains("mode")) {
                problem("leaderboard " + b.id + ": no \"mode\"");
                continue;
            }
            if (mode(e, "leaderboard " + b.id, b.mode)) boards.push_back(b);
        }
    }
}

// All conditions must hold, and one left at its default demands nothing; without "clear" a failed
// run can earn too. With stageAtLeast 10 and timeLeftAtLeast 0.5, a run on stage 12 with a share
// of 0.6 earns the rule, while a share of 0.4 does not.
bool GameServicesReporter::Earns(const AchievementRule& rule, const RunReport& run) {
    if (rule.clear && !run.success) return false;
    if (rule.mode != eStageMode::None && rule.mode != run.mode) return false;
    if (run.stage < rule.stageAtLeast) return false;
    return run.timeLeftShare >= rule.timeLeftAtLeast;
}

void GameServicesReporter::Awake() {
    MonoSingleton<GameServicesReporter>::Awake();
    std::vector<std::string> problems;
    ParseRules(eng::Services().gameServicesAsset, AchievementRules, BoardRules, &problems);
    for (const auto& p : problems) eng::Log::Warning("game services asset: " + p + "; the rule is skipped");
}

void GameServicesReporter::Start() {
    if (VexorLab::SocialManager* social = VexorLab::SocialManager::Instance()) social->Initialize();
}

void GameServicesReporter::Update() {
    GameMainManager* main = GameMainManager::Instance();
    if (!main) return;
    const int results = main->LastOutcome().resultCount;
    // -1 means no count seen yet. The first count found becomes the baseline, so results from
    // before this object began watching are not reported.
    if (seenResults_ < 0) seenResults_ = results;
    if (main->IsGamePlaying) {
        // The stage number moves on in the same step that ends a clear, so it is taken
        // while the run is on.
        playing_ = true;
        current_.mode = main->CurrStageMode();
        GameDataManager* data = GameDataManager::Instance();
        current_.stage = data ? data->Stage() : 0;
        limitTime_ = static_cast<float>(main->StageLimitTime);
    }
    if (results == seenResults_) return;
    seenResults_ = results;
    // A result whose play was never observed has no snapshot, so it is marked as seen but not
    // reported. Clearing the flag keeps one snapshot from being reported twice.
    if (!playing_) return;
    playing_ = false;
    const GameMainManager::Outcome& o = main->LastOutcome();
    RunReport run = current_;
    run.success = o.isSuccess;
    run.floor = o.playerFloor;
    // With a limit of 60, a playing time of 45 gives 15 / 60 = 0.25, and 70 gives 0 rather than a
    // negative share. A limit of zero also gives 0 and avoids the division.
    run.timeLeftShare = limitTime_ > 0.f ? std::max(0.f, limitTime_ - o.playingTime) / limitTime_ : 0.f;
    Report(run);
}

// Without a social manager the achievements and scores are skipped, but the reminder is still
// renewed.
void GameServicesReporter::Report(const RunReport& run) {
    if (VexorLab::SocialManager* social = VexorLab::SocialManager::Instance()) {
        // What was unlocked before this run, so only a new unlock is told on screen.
        std::set<std::string> had;
        if (eng::ISocialPlatform* platform = eng::Social::Active())
            platform->LoadAchievements([&had](const std::vector<eng::AchievementInfo>& list) {
                for (const eng::AchievementInfo& a : list)
                    if (a.completed) had.insert(a.id);
            });
        std::vector<const AchievementRule*> unlocked;
        for (const AchievementRule& rule : AchievementRules) {
            // An id is reported at most once in this object's lifetime. If two rules share an id,
            // the first one earned settles it for both.
            if (reported_.count(rule.id) || !Earns(rule, run)) continue;
            reported_.insert(rule.id);
            social->AchievementReportProgress(rule.id, 100.0);
            if (!had.count(rule.id)) unlocked.push_back(&rule);
        }
        // The toast names the first new unlock in rule order; with three, the text ends in "(+2
        // more)". The emptiness test also keeps size() - 1 from wrapping.
        if (!unlocked.empty() && GameUIManager::IsValid())
            GameUIManager::Instance()->ShowToast(UnlockToastText(unlocked.front()->title, unlocked.size() - 1));
        // The score is the floor reached, sent for failed runs as well as cleared ones.
        for (const BoardRule& board : BoardRules)
            if (board.mode == run.mode) social->LeaderboardReportScore(run.floor, board.id);
    }
    // Names the stage to play next: after clearing stage 7 it is 8, after failing it is still 7.
    QueueReminder(run.success ? GameUtility::SaturatingAdd(run.stage, 1) : run.stage);
}

std::string GameServicesReporter::UnlockToastText(const std::string& title, size_t more) {
    std::string text = "Achievement unlocked: " + title;
    if (more > 0) text += " (+" + std::to_string(more) + " more)";
    return text;
}

void GameServicesReporter::QueueReminder(int stage) {
    VexorLab::NotificationManager* notifications = VexorLab::NotificationManager::Instance();
    if (!notifications) return;
    auto& queue = notifications->NotificatinoInforList;
    // The old reminder goes before the new one is added, so a single one stays queued, with the
    // latest stage. Entries with other tags are kept.
    std::erase_if(queue, [](const VexorLab::NotificatinoInfor& n) { return n.CustomData == kReminderTag; });
    notifications->AddNotification("Stage " + std::to_string(stage) + " is waiting for you. One more climb?",
                                   std::chrono::hours(kReminderHours), std::nullopt, std::nullopt, kReminderTag);
}
