// The screens as a player meets them, read through the renderer's front end: every control
// shows what it does and is pressed wherever it is drawn, and an open panel keeps the back
// key and the focus.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessStage.h"
#include "platform/World.h"
#include "services/GameAdsHelper.h"
#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/SceneCollector.h"
#include "platform/desktop/TextLayout.h"
#include "platform/gameservices/LocalGameServices.h"
#include "stage/GameMainManager.h"
#include "ui/GameUIManager.h"

namespace eng::desktop {
namespace {

constexpr int kMaxFrames = 60 * 300;

HeadlessStage Game(int stage = 1, std::optional<eng::ads::NetworkKind> ads = std::nullopt) {
    RunRequest r;
    r.stage = stage;
    r.stillServices = true;
    r.ads.network = ads;
    std::string message;
    return HeadlessStage(r, &message);
}

void Frames(HeadlessStage& g, int n) {
    for (int i = 0; i < n; ++i) g.Step();
}

bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

Button* ButtonNamed(World& world, const std::string& name) {
    GameObject* go = world.Find(name);
    return go ? go->GetComponent<Button>() : nullptr;
}

// Pictures that are only the body of a button: a control drawn with one of these and no
// words of its own would be a blank pill.
bool BlankBody(const Sprite* s) {
    static const std::set<std::string> bodies{"ButtonPlain", "ButtonGreen", "ButtonYellow", "ButtonClear",
                                              "BuffButton", "Popup", "Card", "CardDone"};
    return !s || bodies.count(s->name) || bodies.count(s->path.substr(s->path.rfind('/') + 1));
}

// What a control shows: words drawn on it, or a picture that is more than a button's body.
bool ShowsWhatItDoes(const DrawList& list, const Button* b) {
    for (size_t i = 0; i < list.ui.size(); ++i) {
        if (list.hits[i].button != b) continue;
        const UiItem& item = list.ui[i];
        if ((item.kind == UiKind::Text || item.kind == UiKind::RichText) && item.text && !item.text->empty()) return true;
        if (item.kind == UiKind::Sprite && !BlankBody(item.sprite)) return true;
    }
    return false;
}

// The screens' fonts, measured without a GPU; none when the machine has no font.
GlyphAtlas* Fonts() {
    static GlyphAtlas atlas;
    static const bool loaded = [] {
        std::string why;
        return atlas.LoadFonts(&why);
    }();
    return loaded ? &atlas : nullptr;
}

// Every label drawn in this frame lays out in its own box at close to the size asked for
// (the layout shrinks what does not fit; a label shrunk far has too small a box). The
// canvas keeps its shape in every window (the letterbox), so this holds at every one.
constexpr float kReadableFit = 0.7f;
void ExpectTextsFit(const DrawList& list, const std::string& name) {
    GlyphAtlas* fonts = Fonts();
    if (!fonts) return;
    AtlasMetrics metrics(*fonts);
    TextLayout layout;
    std::vector<TextRun> runs;
    for (const UiItem& item : list.ui) {
        if (item.kind != UiKind::Text || !item.text) continue;
        runs.assign(1, TextRun{*item.text, item.color, item.fontSize, true, false});
        layout.Lay(runs, item.rect.center, item.rect.size, metrics);
        EXPECT_GE(layout.fit(), kReadableFit) << name << ": \"" << *item.text << "\" is squeezed into "
                                              << item.rect.size.x << "x" << item.rect.size.y;
    }
}

// Every control of the screen on top (under `screen`) in this frame: shown, interactable
// and hit at its centre and just inside each edge of its own rectangle.
void ExpectEveryControlWorks(HeadlessStage& g, const std::string& name, const GameObject* screen, size_t atLeast) {
    ASSERT_NE(screen, nullptr) << name;
    g.Step();
    SceneCollector c;
    DrawList list;
    c.Collect(g.world(), {}, list);
    const Camera* cam = g.scene().ui->GameUICam.get();
    ASSERT_NE(cam, nullptr);
    std::set<Button*> controls;
    for (const UiHit& h : list.hits)
        if (h.button && h.button->interactable && h.button->isActiveAndEnabled() &&
            h.button->transform()->IsChildOf(screen->transform()))
            controls.insert(h.button);
    EXPECT_GE(controls.size(), atLeast) << name;
    ExpectTextsFit(list, name);
    for (Button* b : controls) {
        const std::string control = name + ": " + b->gameObject()->name();
        EXPECT_TRUE(ShowsWhatItDoes(list, b)) << control << " shows neither a label nor an icon";
        const CanvasRect r = CanvasRectOf(*b, *cam);
        const glm::vec2 h = r.size * 0.45f;
        const glm::vec2 spots[] = {{0.f, 0.f}, {-h.x, 0.f}, {h.x, 0.f}, {0.f, -h.y}, {0.f, h.y}};
        for (glm::vec2 spot : spots)
            EXPECT_EQ(list.HitTest(r.Place(spot)), b) << control << " not pressed at (" << spot.x << ", " << spot.y << ")";
    }
}

void PlayToResult(HeadlessStage& g, bool clear) {
    g.PressStart();
    Frames(g, 30);
    if (!clear) {
        // The first step to the side with no floor.
        const RoadFloorData* under = g.View().Under();
        ASSERT_NE(under, nullptr);
        g.Press(Tap{.right = under->NextRight != eRoadType::Road});
    }
    auto bot = MakeBot(BotKind::Perfect, 1);
    for (int f = 0; f < kMaxFrames && !g.View().ended; ++f) {
        if (clear)
            if (auto tap = bot->OnFrame(g.View(), HeadlessGame::kFrameDt)) g.Press(*tap);
        g.Step();
    }
    ASSERT_TRUE(g.View().ended);
    ASSERT_EQ(g.Outcome().success, clear);
}

TEST(ScreenControls, EveryControlShowsWhatItDoesAndIsPressedWhereverItIsDrawn) {
    HeadlessStage g = Game();
    Frames(g, 30);
    GameUIManager* ui = g.scene().ui.get();
    ExpectEveryControlWorks(g, "lobby", ui->GoTitleUI.get(), 7);

    ui->OnClickSetting();
    ExpectEveryControlWorks(g, "settings", ui->GoSettingUI.get(), 5);
    ui->OnClickCloseSetting();

    g.world().input().PressBack();
    g.Step();
    ASSERT_TRUE(Shown(ui->GoExitAlertUI));
    ExpectEveryControlWorks(g, "exit alert", ui->GoExitAlertUI.get(), 2);
    ui->OnClickExitAlertNo();

    for (const char* opener : {"AchievementsBtn", "LeaderboardBtn"}) {
        Button* open = ButtonNamed(g.world(), opener);
        ASSERT_NE(open, nullptr) << opener;
        ASSERT_TRUE(open->Click());
        g.Step();
        ExpectEveryControlWorks(g, opener, LocalGameServices::Instance()->panel(), 1);
        ASSERT_TRUE(LocalGameServices::Instance()->CloseUI());
    }

    PlayToResult(g, true);
    // The offer: the advert button under the swinging needle, then the plain one as well.
    for (int f = 0; f < kMaxFrames && !Shown(ui->GoRewardBtn); ++f) g.Step();
    ASSERT_TRUE(Shown(ui->GoRewardBtn));
    ExpectEveryControlWorks(g, "reward offer", ui->GoResultUI.get(), 2);
}

TEST(ScreenControls, TheFailedResultOffersItsControlsWithWordsOrIcons) {
    HeadlessStage g = Game();
    Frames(g, 30);
    PlayToResult(g, false);
    Frames(g, 60);
    GameUIManager* ui = g.scene().ui.get();
    ASSERT_TRUE(Shown(ui->GoRetryBtn));
    ExpectEveryControlWorks(g, "failed result", ui->GoResultUI.get(), 1);
    // Why it ended, with the floor reached and the best, beside the headline.
    ASSERT_TRUE(ui->TxtResultReason);
    EXPECT_EQ(ui->TxtResultReason->text.rfind("Wrong side!\nFloor ", 0), 0u) << ui->TxtResultReason->text;
    EXPECT_NE(ui->TxtResultReason->text.find("Best "), std::string::npos);
    EXPECT_EQ(ui->TxtResult->text, "STAGE\nFAIL");
}

TEST(ScreenControls, AnOpenPanelTakesTheBackKeyAndTheFocus) {
    HeadlessStage g = Game();
    Frames(g, 30);
    GameUIManager* ui = g.scene().ui.get();
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<bool()> isOpen;
        std::function<GameObject*()> panel;
    } panels[] = {
        {"settings", [&] { ui->OnClickSetting(); }, [&] { return Shown(ui->GoSettingUI); },
         [&] { return ui->GoSettingUI.get(); }},
        {"achievements", [&] { ButtonNamed(g.world(), "AchievementsBtn")->Click(); },
         [&] { return LocalGameServices::Instance()->panel() != nullptr; },
         [&] { return LocalGameServices::Instance()->panel(); }},
        {"leaderboard", [&] { ButtonNamed(g.world(), "LeaderboardBtn")->Click(); },
         [&] { return LocalGameServices::Instance()->panel() != nullptr; },
         [&] { return LocalGameServices::Instance()->panel(); }},
    };
    for (const auto& p : panels) {
        p.open();
        g.Step();
        ASSERT_TRUE(p.isOpen()) << p.name;
        // Tab and the pad's arrows walk only the open panel's controls.
        SceneCollector c;
        DrawList list;
        c.Collect(g.world(), {}, list);
        const Transform* panel = p.panel()->transform();
        for (int i = 0; i < 12; ++i) {
            const Button* focus = c.FocusedButton(g.world());
            ASSERT_NE(focus, nullptr) << p.name;
            EXPECT_TRUE(focus->transform()->IsChildOf(panel)) << p.name << ": the focus went to "
                                                              << focus->gameObject()->name() << " behind the panel";
            c.MoveFocus(g.world(), 1);
        }
        g.world().input().PressBack();
        g.Step();
        g.Step();
        EXPECT_FALSE(p.isOpen()) << p.name << " stays open on the back key";
        EXPECT_FALSE(Shown(ui->GoExitAlertUI)) << "the back key that closed " << p.name << " opened the exit alert";
    }
    // With nothing open the back key asks before quitting, and again closes that question.
    g.world().input().PressBack();
    g.Step();
    EXPECT_TRUE(Shown(ui->GoExitAlertUI));
    g.world().input().PressBack();
    g.Step();
    EXPECT_FALSE(Shown(ui->GoExitAlertUI));
}

TEST(ScreenControls, AnAdvertOnScreenKeepsTheBackKeyFromOpeningADialogUnderIt) {
    HeadlessStage g = Game(1, eng::ads::NetworkKind::House);
    Frames(g, 30);
    PlayToResult(g, true);
    GameUIManager* ui = g.scene().ui.get();
    for (int f = 0; f < kMaxFrames && !Shown(ui->GoRewardBtnParent); ++f) g.Step();
    ASSERT_TRUE(ui->ImgAdsRewardBtn->GetComponent<Button>()->Click());
    g.Step();
    ASSERT_TRUE(g.scene().ads->IsRequestOpen());
    g.world().input().PressBack();
    g.Step();
    EXPECT_FALSE(Shown(ui->GoExitAlertUI));
    EXPECT_TRUE(g.scene().ads->IsRequestOpen()) << "the advert ends by its own controls or its countdown";
}

}  // namespace
}  // namespace eng::desktop
