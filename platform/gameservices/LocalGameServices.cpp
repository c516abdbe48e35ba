/*
 * Turns calls on the social interface into reads and writes of the progress store, and draws the
 * achievement and leaderboard screens as UI objects. One slot per world holds the SDK and the
 * debug setting; InitializeInstance fills it and Activate hands its SDK to Social. Signing in
 * gates the loading of achievements and, if the configuration asks for it, the reports; loading
 * scores and opening a screen do not need it. Every callback given runs before the call that took
 * it returns. Both screens only gather rows, and ShowPanel lays them out.
 */
#include "platform/gameservices/LocalGameServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/ServiceBackends.h"
#include "platform/World.h"

namespace eng {

namespace {

// The debug setting stands beside the SDK, not only inside it, so a SetDebugLog made before
// InitializeInstance is kept and copied into the SDK once there is one.
struct Slot {
    std::shared_ptr<LocalGameServices> sdk;
    bool debugLog = false;
};
Slot& TheSlot() { return World::Current().Statics<Slot>(); }

constexpr Color kPanelCover{0.05f, 0.07f, 0.12f, 0.72f};
constexpr Color kInk{0.17f, 0.13f, 0.25f, 1.f};
constexpr size_t kPanelScoresPerBoard = 3;
// The lists sit on the screens' popup frame, one card a row, as the lobby's own panels do.
constexpr glm::vec2 kFrameSize{1000.f, 1700.f};
constexpr float kCardWidth = 880.f;
// Heights on the panel fall from top to bottom. The list starts 42 below the heading (760 - 48 =
// 712) and ends 45 above the close button (-720 + 65 = -655), so moving either of those means
// moving these bounds too.
constexpr float kListTop = 670.f;
constexpr float kListBottom = -610.f;
constexpr float kCardGap = 12.f;
constexpr float kTitleSize = 40.f, kDetailSize = 32.f;

GameObject* UiNode(World& world, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
    return CreateUiNode(world, name, parent, pos, size);
}

Text* UiText(World& world, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
             const std::string& text, float fontSize, Color color = kInk) {
    auto* t = UiNode(world, name, parent, pos, size)->AddComponent<Text>();
    t->text = text;
    t->fontSize = static_cast<int>(fontSize);
    t->color = color;
    return t;
}

// A picture by its resource path, registered on first use when the game has not done so.
const Sprite* SpriteAt(World& world, const std::string& path) {
    if (const Sprite* s = world.resources().LoadSprite(path)) return s;
    // The sprite's name is what follows the last slash: "Image/UI/Popup" gives "Popup". Without a
    // slash rfind gives npos, which wraps to 0 when 1 is added, so the whole path is the name.
    return world.resources().AddSprite(path.substr(path.rfind('/') + 1), path);
}

Image* UiPicture(World& world, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                 const std::string& sprite, Color color = Color::White()) {
    auto* img = UiNode(world, name, parent, pos, size)->AddComponent<Image>();
    img->sprite = SpriteAt(world, sprite);
    img->color = color;
    return img;
}

}  // namespace

// ---- the local player --------------------------------------------------------------------

void LocalPlayer::Authenticate(const std::function<void(bool)>& done) {
    // Only the first call signs in. SignIn also notes today as the last day played, so asking it
    // again would replace the real gap with the one since this very sign-in.
    if (!authenticated_) {
        name_ = Services().userName.empty() ? std::string("player") : Services().userName;
        stats_.daysSinceLastPlayed = services_.store().SignIn(Services().NowMs());
        authenticated_ = true;
        services_.Debug("signed in as " + name_);
    }
    if (done) done(true);
}

void LocalPlayer::GetStats(const std::function<void(int, const PlayerStats&)>& done) {
    // The status alone tells the first call from later ones; the statistics passed are the same
    // object, whose day count Authenticate fills in.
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
    // This is the JSON text itself, not a path to it. When it is empty the SDK is still made, with
    // no definitions: signing in works, while the store refuses reports because it knows no ids.
    const std::string& asset = Services().gameServicesAsset;
    std::vector<std::string> problems;
    GameServicesDefinitions defs;
    if (asset.empty()) {
        Log::Warning("game services: no achievements asset; there are no achievements or leaderboards this run");
    } else {
        defs = GameServicesDefinitions::Parse(asset, &problems);
        for (const auto& p : problems) Log::Warning("game services: achievements asset: " + p);
    }
    // The constructor is private, so make_shared could not reach it. Social is not told of the new
    // SDK here; that takes a call to Activate afterwards.
    TheSlot().sdk.reset(new LocalGameServices(configuration, std::move(defs)));
    TheSlot().sdk->debugLog_ = TheSlot().debugLog;
}

void LocalGameServices::Activate() {
    // Defaults are used only when no SDK exists, so a configuration passed to InitializeInstance
    // earlier stays in force.
    if (!Instance()) InitializeInstance(GameServicesConfiguration::Default());
    Social::SetActive(TheSlot().sdk);
}

// The store is tied to the preferences of the world that is current now, and keeps them by
// reference, so they must outlive the SDK.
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
    // The sign-in test comes first, so a report refused by it never reaches the store. Past it,
    // the store's own answer counts, which is false for an unknown id.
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

void LocalGameServices::ShowAchievementsUI() {
    const std::vector<AchievementInfo> states = store_.Achievements();
    const auto& defs = store_.definitions().achievements;
    int done = 0;
    std::vector<PanelRow> rows;
    // States and definitions are paired by position, which relies on the store listing
    // achievements in the order of the definitions.
    for (size_t i = 0; i < states.size() && i < defs.size(); ++i) {
        const AchievementInfo& s = states[i];
        done += s.completed ? 1 : 0;
        std::string state;
        if (s.completed) {
            const auto at = store_.CompletedAt(defs[i].id);
            state = "unlocked" + (at ? " " + GameServicesStore::FormatDate(*at) : std::string());
        } else {
            char pct[16];
            // Rounded down, because "%.0f" alone would show 99.6 as 100% on an achievement that is
            // still locked.
            std::snprintf(pct, sizeof pct, "%.0f%%", std::floor(s.percentCompleted));
            state = pct;
        }
        rows.push_back({defs[i].title, {defs[i].description + " - " + state}, s.completed});
    }
    ShowPanel("AchievementsPanel",
              "Achievements: " + std::to_string(done) + " of " + std::to_string(states.size()) + " unlocked", rows,
              kTrophySprite);
}

void LocalGameServices::ShowLeaderboardUI() {
    std::vector<PanelRow> rows;
    // The screen has room for the best three of every board; the terminal lists them all.
    for (const auto& board : store_.definitions().leaderboards) {
        const auto scores = store_.Scores(board.id);
        PanelRow row{board.title, {}, !scores.empty()};
        if (scores.empty()) row.details.push_back("no scores yet");
        for (size_t i = 0; i < scores.size() && i < kPanelScoresPerBoard; ++i)
            row.details.push_back(std::to_string(i + 1) + ". " + scores[i].formattedValue + "  " + scores[i].userID +
                                  "  " + scores[i].date);
        rows.push_back(std::move(row));
    }
    ShowPanel("LeaderboardPanel", "Leaderboards", rows, kBestSprite);
}

GameObject* LocalGameServices::panel() const { return panel_.get(); }

bool LocalGameServices::CloseUI() {
    GameObject* open = panel_.get();
    panel_ = nullptr;
    // A panel already gone, or inactive itself or through a parent, counts as not open, so the
    // back key can go on to its next duty.
    if (!open || !open->activeInHierarchy()) return false;
    open->world().Destroy(open);
    return true;
}

// One screen at a time, over every panel: a dim cover, the popup frame, the heading, a card
// a row (its title, then its lines), and the close button. Cards share the height between
// the heading and the button, so a longer list gets slimmer cards rather than running off.
void LocalGameServices::ShowPanel(const std::string& name, const std::string& heading, const std::vector<PanelRow>& rows,
                                  const char* iconSprite) {
    World& world = World::Current();
    if (GameObject* old = panel_.get()) world.DestroyImmediate(old);
    Transform* parent = Services().panelParent.get();
    GameObject* panel = UiNode(world, name, parent, {0.f, 0.f}, {1080.f, 1920.f});
    panel->AddComponent<Image>()->color = kPanelCover;
    Transform* root = panel->transform();
    UiPicture(world, "Frame", root, {0.f, 20.f}, kFrameSize, kFrameSprite)->type = Image::Type::Sliced;
    UiText(world, "Heading", root, {0.f, 760.f}, {900.f, 96.f}, heading, 54.f);

    float lines = 0.f;
    for (const PanelRow& row : rows) lines += 1.f + 0.8f * static_cast<float>(row.details.size());
    // The row heights below must add up to this room. Ten rows of one detail each: lines is 18,
    // room is 1280 - 120 = 1160, and a line is 1160 / (18 + 6) = 48.3. Each card is then 2.4
    // lines, or 116, and ten cards with their gaps fill the 1280 exactly.
    const float room = kListTop - kListBottom - kCardGap * static_cast<float>(rows.size());
    // A line's height on a card, capped so a short list keeps cards of a usual size.
    const float line = rows.empty() ? 0.f : std::min(64.f, room / std::max(1.f, lines + 0.6f * static_cast<float>(rows.size())));
    // Titles shrink with their cards; the lines under them keep most of their size, since
    // they are the smaller type already.
    const float scale = std::min(1.f, line / 64.f);
    // At a line of 48 the scale is 0.75: titles drop from 40 to 30, while details go by 0.8375,
    // from 32 to 26.8.
    const float detailScale = std::min(1.f, 0.35f + 0.65f * scale);
    float top = kListTop;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PanelRow& row = rows[i];
        // The 1.6 is the title's 1 plus the 0.6 of padding counted per row in the line height
        // above; change one and the other must follow, or the list misses its bottom edge.
        const float height = line * (1.6f + 0.8f * static_cast<float>(row.details.size()));
        Image* card = UiPicture(world, "Card" + std::to_string(i), root, {0.f, top - height * 0.5f}, {kCardWidth, height},
                                row.done ? kDoneCardSprite : kCardSprite);
        card->type = Image::Type::Sliced;
        Transform* c = card->transform();
        // Leaves at least 12 above and below the icon; cards lower than 112 get a smaller one.
        const float icon = std::min(height - 24.f, 88.f);
        UiPicture(world, "Icon", c, {-kCardWidth * 0.5f + 30.f + icon * 0.5f, 0.f}, {icon, icon}, iconSprite,
                  row.done ? Color::White() : Color{0.55f, 0.55f, 0.6f, 0.6f});
        // With an 88 icon the text is 672 wide and spans -286 to 386 on the card, clear of the
        // icon, which ends at -322.
        const float textX = 50.f, textW = kCardWidth - 2.f * 50.f - icon - 20.f;
        // The title's centre lies 0.8 of a line below the card's top and each detail 0.8 further
        // down, which leaves the last one 0.8 above the bottom.
        float y = height * 0.5f - line * 0.8f;
        UiText(world, "Title", c, {textX, y}, {textW, line * 0.9f}, row.title, kTitleSize * scale);
        for (size_t k = 0; k < row.details.size(); ++k) {
            y -= line * 0.8f;
            UiText(world, "Line" + std::to_string(k), c, {textX, y}, {textW, line * 0.75f}, row.details[k],
                   kDetailSize * detailScale, kInk);
        }
        top -= height + kCardGap;
    }

    GameObject* close = UiNode(world, "CloseBtn", root, {0.f, -720.f}, {380.f, 130.f});
    close->AddComponent<Image>()->sprite = SpriteAt(world, kButtonSprite);
    UiText(world, "Caption", close->transform(), {0.f, 4.f}, {320.f, 80.f}, "CLOSE", 52.f);
    auto* button = close->AddComponent<Button>();
    button->preferredFocus = true;
    // The handler holds a Ref to this panel and nothing of the SDK, so it does not depend on the
    // SDK that opened the screen still being there. It leaves panel_ as it is, which is why the
    // users of panel_ test what get returns.
    button->onClick.push_back([target = Ref<GameObject>(panel)] {
        if (GameObject* p = target.get()) p->world().Destroy(p);
    });
    panel_ = panel;
}

}  // namespace eng
