#include "platform/gameservices/LocalGameServices.h"

#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/ServiceBackends.h"
#include "platform/World.h"

namespace eng {

namespace {

struct Slot {
    std::shared_ptr<LocalGameServices> sdk;
    bool debugLog = false;
};
Slot& TheSlot() { return World::Current().Statics<Slot>(); }

constexpr Color kPanelCover{0.05f, 0.07f, 0.12f, 0.92f};
constexpr Color kHeadingColor{1.f, 0.85f, 0.3f, 1.f};
constexpr float kFirstRowY = 700.f;
constexpr float kRowHeight = 70.f;
constexpr int kMaxRows = 22;
constexpr size_t kPanelScoresPerBoard = 3;

GameObject* UiNode(World& world, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
    return CreateUiNode(world, name, parent, pos, size);
}

Text* UiText(World& world, const std::string& name, Transform* parent, glm::vec2 pos, const std::string& text,
             int fontSize, Color color = Color::White()) {
    auto* t = UiNode(world, name, parent, pos, {1000.f, fontSize * 1.5f})->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

}  // namespace

// ---- the local player --------------------------------------------------------------------

void LocalPlayer::Authenticate(const std::function<void(bool)>& done) {
    if (!authenticated_) {
        name_ = Services().userName.empty() ? std::string("player") : Services().userName;
        stats_.daysSinceLastPlayed = services_.store().SignIn(Services().NowMs());
        authenticated_ = true;
        services_.Debug("signed in as " + name_);
    }
    if (done) done(true);
}

void LocalPlayer::GetStats(const std::function<void(int, const PlayerStats&)>& done) {
    const int status = statsFetched_ ? -1 : 0;
    statsFetched_ = true;
    if (done) done(status, stats_);
}

// ---- the SDK -----------------------------------------------------------------------------

LocalGameServices* LocalGameServices::Instance() { return TheSlot().sdk.get(); }

void LocalGameServices::SetDebugLog(bool enabled) {
    TheSlot().debugLog = enabled;
    if (LocalGameServices* sdk = Instance()) sdk->debugLog_ = enabled;
}

void LocalGameServices::InitializeInstance(const GameServicesConfiguration& configuration) {
    const std::string& asset = Services().gameServicesAsset;
    std::vector<std::string> problems;
    GameServicesDefinitions defs;
    if (asset.empty()) {
        Log::Warning("game services: no achievements asset; there are no achievements or leaderboards this run");
    } else {
        defs = GameServicesDefinitions::Parse(asset, &problems);
        for (const auto& p : problems) Log::Warning("game services: achievements asset: " + p);
    }
    TheSlot().sdk.reset(new LocalGameServices(configuration, std::move(defs)));
    TheSlot().sdk->debugLog_ = TheSlot().debugLog;
}

void LocalGameServices::Activate() {
    if (!Instance()) InitializeInstance(GameServicesConfiguration::Default());
    Social::SetActive(TheSlot().sdk);
}

LocalGameServices::LocalGameServices(const GameServicesConfiguration& configuration,
                                     GameServicesDefinitions definitions)
    : config_(configuration), store_(World::Current().prefs(), std::move(definitions)), player_(*this) {}

void LocalGameServices::Debug(const std::string& line) const {
    if (debugLog_) Log::Debug("game services: " + line);
}

void LocalGameServices::LoadAchievements(const std::function<void(const std::vector<AchievementInfo>&)>& done) {
    if (done) done(player_.authenticated() ? store_.Achievements() : std::vector<AchievementInfo>{});
}

void LocalGameServices::ReportProgress(const std::string& id, double percent, const std::function<void(bool)>& done) {
    const bool ok = (player_.authenticated() || !config_.requireSignInForReports) &&
                    store_.ReportProgress(id, percent, Services().NowMs());
    Debug("progress " + id + " " + std::to_string(percent) + (ok ? " stored" : " refused"));
    if (done) done(ok);
}

void LocalGameServices::ReportScore(long long score, const std::string& boardID,
                                    const std::function<void(bool)>& done) {
    const bool ok = (player_.authenticated() || !config_.requireSignInForReports) &&
                    store_.ReportScore(boardID, score, player_.userName(), Services().NowMs());
    Debug("score " + std::to_string(score) + " on " + boardID + (ok ? " stored" : " refused"));
    if (done) done(ok);
}

void LocalGameServices::LoadScores(const std::string& boardID,
                                   const std::function<void(const std::vector<ScoreInfo>&)>& done) {
    if (done) done(store_.Scores(boardID));
}

void LocalGameServices::ShowAchievementsUI() { ShowPanel("AchievementsPanel", store_.AchievementLines()); }
void LocalGameServices::ShowLeaderboardUI() {
    std::vector<std::string> lines{"Leaderboards"};
    // The screen has room for the best three of every board; the terminal lists them all.
    for (auto& line : store_.LeaderboardLines(kPanelScoresPerBoard)) lines.push_back(std::move(line));
    ShowPanel("LeaderboardPanel", lines);
}

GameObject* LocalGameServices::panel() const { return panel_.get(); }

bool LocalGameServices::CloseUI() {
    GameObject* open = panel_.get();
    panel_ = nullptr;
    if (!open || !open->activeInHierarchy()) return false;
    open->world().Destroy(open);
    return true;
}

// One screen at a time: the first line is the heading, the others rows; the close button
// takes the panel away.
void LocalGameServices::ShowPanel(const std::string& name, const std::vector<std::string>& lines) {
    World& world = World::Current();
    if (GameObject* old = panel_.get()) world.DestroyImmediate(old);
    Transform* parent = Services().panelParent.get();
    GameObject* panel = UiNode(world, name, parent, {0.f, 0.f}, {1080.f, 1920.f});
    panel->AddComponent<Image>()->color = kPanelCover;
    for (size_t i = 0; i < lines.size() && i < kMaxRows; ++i) {
        const bool heading = i == 0;
        UiText(world, heading ? "Heading" : "Row" + std::to_string(i), panel->transform(),
               {0.f, heading ? 820.f : kFirstRowY - kRowHeight * static_cast<float>(i - 1)}, lines[i],
               heading ? 64 : 34, heading ? kHeadingColor : Color::White());
    }
    GameObject* close = UiNode(world, "CloseBtn", panel->transform(), {0.f, -820.f}, {360.f, 120.f});
    close->AddComponent<Image>();
    UiText(world, "Caption", close->transform(), {0.f, 0.f}, "CLOSE", 48, Color{0.1f, 0.1f, 0.1f, 1.f});
    auto* button = close->AddComponent<Button>();
    button->onClick.push_back([target = Ref<GameObject>(panel)] {
        if (GameObject* p = target.get()) p->world().Destroy(p);
    });
    panel_ = panel;
}

}  // namespace eng
