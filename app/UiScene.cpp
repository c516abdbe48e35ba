/*
 * Builds the UI in code: a root far from the road with its own orthographic camera, a canvas of
 * 1080 by 1920 units, and one panel per screen. BuildUiScene creates the controller first and
 * hands it to a builder function per panel, which places the nodes and stores those the controller
 * needs in its public fields. Buttons are bound to controller methods as they are made, all
 * through the UiBuilder helpers. Siblings added later are drawn over earlier ones, so the order of
 * the calls matters. CreateResultCoinTemplate separately registers the coin effect of the result
 * screen.
 */
#include "app/UiScene.h"

#include <functional>
#include <string>

#include "app/scene/SceneShapes.h"
#include "library/VexorTweenColor.h"
#include "library/VexorTweenNumberText.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenRotation.h"
#include "library/VexorTweenScale.h"
#include "platform/Presentation.h"
#include "platform/ads/MediationSdk.h"
#include "ui/BuffButtonCtrl.h"
#include "ui/GameUIManager.h"
#include "ui/GoldGainFxManager.h"
#include "ui/TweenLuckyBoxManager.h"
#include "ui/VexorTweenRoulette.h"

namespace {

// The UI lives far from the road so that the main camera never sees it.
constexpr glm::vec3 kUiRootPosition{10000.f, 0.f, 0.f};
// Half of the canvas height of 1920. Used as the orthographic size, it makes one canvas unit equal
// one world unit, with y running from -960 at the bottom to 960 at the top.
constexpr float kCanvasHalfHeight = 960.f;
// The camera stands this far in front of the canvas and its far plane lies at twice the distance,
// so the canvas sits in the middle of the depth range and small offsets in z are not clipped.
constexpr float kUiCameraDistance = 100.f;

constexpr eng::Color kTextColor{1.f, 1.f, 1.f, 1.f};
constexpr eng::Color kPriceColor{1.f, 0.93f, 0.55f, 1.f};
constexpr eng::Color kCoinPopupColor{1.f, 0.85f, 0.2f, 1.f};
constexpr eng::Color kCoverColor{0.f, 0.f, 0.f, 0.45f};
constexpr eng::Color kDarkText{0.17f, 0.13f, 0.25f, 1.f};
constexpr eng::Color kToastColor{0.1f, 0.08f, 0.16f, 0.88f};

// Small factory for the nodes of the screens. The other helpers end up in Node, so parent,
// position and size are handled in one place. It owns nothing: the world and the controller must
// outlive it, which holds because it lives inside BuildUiScene.
class UiBuilder {
public:
    UiBuilder(eng::World& world, GameUIManager* ui) : world_(world), ui_(ui) {}

    eng::GameObject* Node(const std::string& name, eng::Transform* parent, glm::vec2 pos = {},
                          glm::vec2 size = {100.f, 100.f}) {
        return eng::CreateUiNode(world_, name, parent, pos, size);
    }
    // The box is 600 wide and one and a half times the font size high, so size 48 gets a height of
    // 72. Texts that need more or less room have their sizeDelta replaced by the caller
    // afterwards.
    eng::Text* Label(const std::string& name, eng::Transform* parent, glm::vec2 pos, const std::string& text,
                     int fontSize = 48, eng::Color color = kTextColor) {
        auto* txt = Node(name, parent, pos, {600.f, static_cast<float>(fontSize) * 1.5f})->AddComponent<eng::Text>();
        txt->text = text;
        txt->fontSize = fontSize;
        txt->color = color;
        return txt;
    }
    eng::Image* Picture(const std::string& name, eng::Transform* parent, glm::vec2 pos, glm::vec2 size,
                        const std::string& sprite = {}, eng::Color color = eng::Color::White()) {
        auto* img = Node(name, parent, pos, size)->AddComponent<eng::Image>();
        // Without a sprite name the image has no picture and its colour is all it brings; the dim
        // covers and the toast are made that way.
        img->sprite = sprite.empty() ? nullptr : Sprite(sprite);
        img->color = color;
        return img;
    }
    // A button; `handler` runs on the controller when one is given (the others are bound
    // by the screens that handle them).
    eng::GameObject* ButtonNode(const std::string& name, eng::Transform* parent, glm::vec2 pos, glm::vec2 size,
                                const std::string& sprite, void (GameUIManager::*handler)() = nullptr) {
        // The image and the button share one object, so the area that shows the picture is also
        // the one that takes the click.
        eng::Image* img = Picture(name, parent, pos, size, sprite);
        auto* button = img->gameObject()->AddComponent<eng::Button>();
        // The handler captures a Ref and tests it at each click, so a click that arrives after the
        // controller is gone does nothing. Buttons without a handler get no entry here at all.
        if (handler)
            button->onClick.push_back([ui = eng::Ref<GameUIManager>(ui_), handler] {
                if (GameUIManager* u = ui.get()) (u->*handler)();
            });
        return img->gameObject();
    }
    // A number counter on a label of its own object.
    VexorTweenNumberText* Counter(const std::string& name, eng::Transform* parent, glm::vec2 pos, int fontSize) {
        // The text and its counter share one object. Callers rely on that when they resize a
        // counter's label by asking the counter for its RectTransform, as the result screen does.
        eng::Text* txt = Label(name, parent, pos, "0", fontSize);
        auto* counter = txt->gameObject()->AddComponent<VexorTweenNumberText>();
        counter->TxtValue = txt;
        return counter;
    }
    // A picture that only decorates what lies under it: clicks go through it.
    eng::Image* Decor(const std::string& name, eng::Transform* parent, glm::vec2 pos, glm::vec2 size,
                      const std::string& sprite) {
        eng::Image* img = Picture(name, parent, pos, size, sprite);
        img->raycastTarget = false;
        return img;
    }
    // The dim cover of a dialog over the whole canvas: it shows the screen behind is out of
    // reach and catches the clicks meant for it.
    eng::Image* Cover(eng::Transform* panel) { return Picture("Cover", panel, {}, {1080.f, 1920.f}, {}, kCoverColor); }
    // A node covering the whole canvas and centred on it, so positions inside a panel are canvas
    // coordinates, with {0, 0} in the middle.
    eng::GameObject* Panel(const std::string& name, eng::Transform* canvas, bool shown) {
        eng::GameObject* go = Node(name, canvas, {}, {1080.f, 1920.f});
        go->SetActive(shown);
        return go;
    }
    // Looks the sprite up before registering it, so a picture used on several screens, such as
    // Coin, is added once and shared.
    const eng::Sprite* Sprite(const std::string& name) {
        const std::string path = "Image/UI/" + name;
        if (const eng::Sprite* s = world_.resources().LoadSprite(path)) return s;
        return world_.resources().AddSprite(name, path);
    }

private:
    eng::World& world_;
    GameUIManager* ui_;
};

// Fills the lobby and the controller fields that go with it. The panel is visible from the start,
// so parts that depend on the player's state are built hidden and left for the controller to show.
void BuildLobby(UiBuilder& b, GameUIManager* ui, eng::Transform* panel) {
    // The stage title appears twice, here and on the start button below. Both labels go into this
    // list, so they can be updated together.
    ui->TxtStageList.emplace_back(b.Label("StageText", panel, {0.f, 600.f}, "STAGE 1", 80));
    b.Picture("GoldIcon", panel, {-440.f, 860.f}, {72.f, 72.f}, "Coin");
    ui->TxtGoldList.emplace_back(b.Label("GoldText", panel, {-260.f, 860.f}, "0", 56));
    b.ButtonNode("SettingBtn", panel, {460.f, 860.f}, {110.f, 110.f}, "Setting", &GameUIManager::OnClickSetting);
    // Below the gold counter and the settings, in its picture's 5:1 shape, with room left
    // above the stage title: the top bar reads as a bar of its own.
    b.ButtonNode("Banner", panel, {0.f, 726.f}, {660.f, 132.f}, "StoreBanner", &GameUIManager::OnClickBanner);

    ui->GoPrevPlayerBtn = b.ButtonNode("PrevPlayerBtn", panel, {-400.f, -60.f}, {120.f, 160.f}, "ArrowLeft",
                                       &GameUIManager::OnClickPrevPlayer);
    ui->GoNextPlayerBtn = b.ButtonNode("NextPlayerBtn", panel, {400.f, -60.f}, {120.f, 160.f}, "ArrowRight",
                                       &GameUIManager::OnClickNextPlayer);

    // The gold and the advert button share one spot and one size, and both start hidden. At most
    // one should be shown at a time, or the later one covers the other.
    eng::GameObject* goldBuy = b.ButtonNode("GoldBuyBtn", panel, {0.f, -300.f}, {420.f, 140.f}, "ButtonYellow",
                                           &GameUIManager::OnClickBuyPlayer);
    b.Picture("Icon", goldBuy->transform(), {-130.f, 0.f}, {64.f, 64.f}, "Coin");
    ui->TxtPriceGold = b.Label("Price", goldBuy->transform(), {40.f, 0.f}, "0", 52);
    ui->GoPlayerGoldBuyingBtn = goldBuy;
    goldBuy->SetActive(false);

    eng::GameObject* adsBuy = b.ButtonNode("AdsBuyBtn", panel, {0.f, -300.f}, {420.f, 140.f}, "ButtonGreen",
                                          &GameUIManager::OnClickAdsPlayer);
    b.Picture("Icon", adsBuy->transform(), {-130.f, 0.f}, {64.f, 64.f}, "AdsIcon");
    ui->TxtPriceAds = b.Label("Progress", adsBuy->transform(), {40.f, 0.f}, "0/0", 52);
    ui->GoPlayerAdsBuyingBtn = adsBuy;
    adsBuy->SetActive(false);

    eng::GameObject* start =
        b.ButtonNode("GameStartBtn", panel, {0.f, -500.f}, {560.f, 190.f}, "ButtonStart", &GameUIManager::OnClickGameStart);
    ui->GoGameStartBtn = start;
    start->GetComponent<eng::Button>()->preferredFocus = true;
    // One decoration per stage mode, in mode order.
    const char* modes[] = {"Chaser", "Shepherd", "Race", "Electric", "GoldBonus"};
    // The position in the list is the mode's index, so the order of the names must match the stage
    // modes: Chaser at 0, GoldBonus at 4. All of them lie on the same spot over the start button,
    // hidden until one is chosen.
    for (const char* mode : modes) {
        eng::Image* mask = b.Picture(std::string("Mask_") + mode, start->transform(), {0.f, 0.f}, {560.f, 190.f},
                                     std::string("StartMask_") + mode);
        mask->gameObject()->SetActive(false);
        ui->GoGameStartMaskedList.emplace_back(mask->gameObject());
    }
    // The caption after the decorations, so it is drawn over them.
    // Between the paws at either end of the button: a long stage number shrinks to fit.
    eng::Text* caption = b.Label("StageText", start->transform(), {0.f, 0.f}, "STAGE 1", 64);
    caption->GetComponent<eng::RectTransform>()->sizeDelta = {270.f, 96.f};
    ui->TxtStageList.emplace_back(caption);

    eng::GameObject* module = b.Node("BuffModule", panel, {0.f, -760.f}, {1040.f, 220.f});
    ui->GoBuffUIModule = module;
    // One row per buff button. The pointer to the controller's field lets the loop store each
    // finished control where it belongs, and the method pointer binds the click, so a buff's name,
    // field and handler stay side by side.
    struct BuffSlot {
        const char* name;
        eng::Ref<BuffButtonCtrl>* field;
        void (GameUIManager::*handler)();
    };
    const BuffSlot slots[] = {{"Freeze", &ui->BuffFreezeCtrl, &GameUIManager::OnClickUpgradeFreezeBuff},
                              {"LimitTime", &ui->BuffLimitTimeCtrl, &GameUIManager::OnClickUpgradeLimitTimeBuff},
                              {"Coin", &ui->BuffCoinCtrl, &GameUIManager::OnClickUpgradeCoinBuff},
                              {"Reward", &ui->BuffRewardCtrl, &GameUIManager::OnClickUpgradeRewardBuff}};
    // The centres run -390, -130, 130 and 390. Cards 240 wide at a step of 260 leave gaps of 20,
    // and the outer edges at -510 and 510 stay inside the module's width of 1040.
    float x = -390.f;
    for (const BuffSlot& slot : slots) {
        eng::GameObject* btn =
            b.ButtonNode(std::string("Buff") + slot.name + "Btn", module->transform(), {x, 0.f}, {240.f, 220.f}, "BuffButton",
                                           slot.handler);
        b.Picture("Icon", btn->transform(), {0.f, 8.f}, {88.f, 88.f}, std::string("Buff_") + slot.name);
        auto* ctrl = btn->AddComponent<BuffButtonCtrl>();
        // Inside the card's face, clear of its rim.
        ctrl->TxtLevel = b.Label("Level", btn->transform(), {0.f, 64.f}, "Lv.1", 32);
        ctrl->TxtLevel->GetComponent<eng::RectTransform>()->sizeDelta = {200.f, 46.f};
        ctrl->TxtPrice = b.Label("Price", btn->transform(), {22.f, -70.f}, "-", 40, kPriceColor);
        ctrl->TxtPrice->GetComponent<eng::RectTransform>()->sizeDelta = {140.f, 56.f};
        // The coin and the advert icon share one place beside the price. The coin is shown at
        // first and the advert icon hidden; the control holds both so it can swap them.
        ctrl->GoGoldIcon = b.Picture("GoldIcon", btn->transform(), {-80.f, -70.f}, {44.f, 44.f}, "Coin")->gameObject();
        eng::Image* ads = b.Picture("AdsIcon", btn->transform(), {-80.f, -70.f}, {44.f, 44.f}, "AdsIcon");
        ads->gameObject()->SetActive(false);
        ctrl->GoAdsIcon = ads->gameObject();
        *slot.field = ctrl;
        x += 260.f;
    }
    // A locked character's buffs lie under a dim cover that takes their clicks; the padlock
    // sits above them, where the start button is while a character is owned.
    eng::Image* lock = b.Picture("BuffLock", module->transform(), {0.f, 0.f}, {1040.f, 220.f}, {}, kCoverColor);
    // The module is centred at y -760 and its top edge is at -650. At 180 above the centre, the
    // padlock's lower edge is at -640, just clear of the cards. As a child of the cover it appears
    // and disappears with it.
    b.Picture("Padlock", lock->transform(), {0.f, 180.f}, {120.f, 120.f}, "Lock");
    lock->gameObject()->SetActive(false);
    ui->GoBuffLock = lock->gameObject();
}

// Fills the panel shown during a run. Several parts take the same place because different stage
// modes use them, so which ones are visible is up to the controller.
void BuildInGame(UiBuilder& b, eng::World& world, GameUIManager* ui, eng::Transform* panel) {
    b.Picture("GoldIcon", panel, {-440.f, 860.f}, {72.f, 72.f}, "Coin");
    ui->DctInGameCurrGold = b.Counter("GoldCounter", panel, {-260.f, 860.f}, 56);

    // The distance and the sheep count share one position, so they are alternatives. Each icon is
    // a child of its label and hides with it. Both icons are built without a sprite and handed
    // over through their fields.
    eng::Text* distance = b.Label("Distance", panel, {60.f, 740.f}, "0", 72);
    ui->TxtInGameDistance = distance;
    ui->ImgEnemyIcon = b.Picture("EnemyIcon", distance->transform(), {-160.f, 0.f}, {110.f, 110.f});
    eng::Text* sheep = b.Label("SheepCount", panel, {60.f, 740.f}, "0", 72);
    ui->TxtInGameSheepCnt = sheep;
    ui->ImgSheepIcon = b.Picture("SheepIcon", sheep->transform(), {-160.f, 0.f}, {110.f, 110.f});
    eng::Text* remainTime = b.Label("RemainTime", panel, {320.f, 860.f}, "0", 64);
    b.Picture("ClockIcon", remainTime->transform(), {-110.f, 0.f}, {72.f, 72.f}, "Clock");
    ui->TxtInGameRemainTime = remainTime;
    eng::Text* remainFloor = b.Label("RemainFloor", panel, {60.f, 620.f}, "0", 64);
    b.Picture("FlagIcon", remainFloor->transform(), {-140.f, 0.f}, {72.f, 72.f}, "Flag");
    ui->TxtInGameRemainFloor = remainFloor;

    eng::Text* score = b.Label("Score", panel, {0.f, 500.f}, "0", 96);
    // The score grows to 1.2 times its size. Yoyo takes it back the same way, where a restart
    // would make it jump to the small size at each round.
    auto* pulse = score->gameObject()->AddComponent<VexorTweenScale>();
    pulse->EndScale = glm::vec3(1.2f);
    pulse->Duration = 0.4f;
    pulse->Loop = -1;
    pulse->LoopType = eng::LoopType::Yoyo;
    ui->TxtInGameScore = score;
    ui->DctScaleInGameScore = pulse;
    eng::Image* record = b.Picture("NewRecord", panel, {0.f, 400.f}, {320.f, 90.f}, "NewRecord");
    record->gameObject()->SetActive(false);
    ui->GoInGameNewRecord = record->gameObject();

    // The badges are stacked on one spot and hidden. Index i in the controller's list holds rank i
    // + 1, so the badge and the sprite of index 0 are both named "Rank1". The tween on each
    // shrinks it from 1.6 to its normal size when it appears.
    eng::GameObject* ranks = b.Node("RankBadges", panel, {400.f, 620.f}, {200.f, 200.f});
    for (int i = 0; i < kUiRankBadgeCount; ++i) {
        const std::string name = "Rank" + std::to_string(i + 1);
        eng::Image* badge = b.Picture(name, ranks->transform(), {0.f, 0.f}, {180.f, 180.f}, name);
        auto* pop = badge->gameObject()->AddComponent<VexorTweenScale>();
        pop->StartScale = glm::vec3(1.6f);
        pop->EndScale = glm::vec3(1.f);
        pop->Duration = 0.35f;
        pop->EaseType = eng::Ease::OutBack;
        badge->gameObject()->SetActive(false);
        ui->DctScaleInGameRank.emplace_back(pop);
    }

    // Pairs each icon name with the controller field that receives it. There is no entry for
    // Reward, so this screen has three icons while the lobby has four buff buttons.
    const std::pair<const char*, eng::Ref<eng::GameObject>*> buffIcons[] = {
        {"Freeze", &ui->GoInGameFreezeBuffIcon},
        {"LimitTime", &ui->GoInGameLimitTimeBuffIcon},
        {"Coin", &ui->GoInGameCoinBuffIcon},
    };
    // The icons stand at fixed heights of 700, 600 and 500 on the left edge. An icon that stays
    // hidden leaves its gap; the others do not move up.
    float y = 700.f;
    for (const auto& [name, field] : buffIcons) {
        eng::Image* icon = b.Picture(std::string("BuffIcon_") + name, panel, {-460.f, y}, {84.f, 84.f}, std::string("Buff_") + name);
        icon->gameObject()->SetActive(false);
        *field = icon->gameObject();
        y -= 100.f;
    }

    // The coin pop-up follows the player in the UI camera's world units, so it moves its
    // transform rather than an anchored position.
    eng::GameObject* popup = world.CreateGameObject("CoinPopup", panel);
    auto* popupText = popup->AddComponent<eng::Text>();
    popupText->fontSize = 56;
    popupText->color = kCoinPopupColor;
    // No start or end position is set here, so both must be given before the tween is played. It
    // lasts 0.6 seconds like the fade below, so the pop-up stops rising as it becomes invisible.
    auto* rise = popup->AddComponent<VexorTweenPosition>();
    rise->Duration = 0.6f;
    rise->Loop = 1;
    rise->EaseType = eng::Ease::OutCubic;
    auto* fade = popup->AddComponent<VexorTweenColor>();
    fade->StartColor = kCoinPopupColor;
    // Same red, green and blue with alpha 0, so the text turns transparent without changing its
    // hue on the way.
    fade->EndColor = {kCoinPopupColor.r, kCoinPopupColor.g, kCoinPopupColor.b, 0.f};
    fade->Duration = 0.6f;
    fade->Loop = 1;
    fade->LoopType = eng::LoopType::Restart;
    fade->EaseType = eng::Ease::InQuad;
    ui->DctPosInGameCoin = rise;
    ui->DctColorInGameCoin = fade;

    // Covers the whole canvas and holds the hint, the two tap marks and the hand as children, so
    // one SetActive on it shows or hides the entire tutorial.
    eng::Image* tutorial = b.Picture("TouchTutorial", panel, {0.f, 0.f}, {1080.f, 1920.f}, {}, kCoverColor);
    // The words above the road, the tap halves at the screen's edges level with the character
    // and the hand under the right half: the character and the first floors, low in the
    // middle of the view, stay in sight.
    eng::Text* hint = b.Label("Hint", tutorial->transform(), {0.f, 400.f}, "Tap the side the next step is on", 56);
    hint->GetComponent<eng::RectTransform>()->sizeDelta = {900.f, 170.f};
    // Centred at -385 and 290 wide, this mark spans x from -530 to -240, just inside the canvas
    // edge at -540. The right one mirrors it, leaving the middle 480 units free.
    b.Picture("LeftHalf", tutorial->transform(), {-385.f, -640.f}, {290.f, 150.f}, "TapLeft");
    b.Picture("RightHalf", tutorial->transform(), {385.f, -640.f}, {290.f, 150.f}, "TapRight");
    b.Picture("Hand", tutorial->transform(), {420.f, -800.f}, {150.f, 150.f}, "TapHand");
    tutorial->gameObject()->SetActive(false);
    ui->GoTouchTutorial = tutorial->gameObject();
}

// The multipliers of the dial, left to right: the middle pays most.
struct SplitLook {
    // The borders of a split in degrees, with from below to.
    float from, to;
    int multiplier;
    eng::Color color;
};
// Five splits of 18 degrees cover -45 to 45 without gaps, since each one starts where the one
// before it ends: a needle at 0 lies between -9 and 9 and stands for 5, one at 20 lies between 9
// and 27 and stands for 3. Move a border in both neighbours together, or some angles belong to no
// split or to two.
constexpr SplitLook kRouletteSplits[] = {
    {-45.f, -27.f, 2, {0.35f, 0.75f, 1.f, 1.f}}, {-27.f, -9.f, 3, {0.45f, 0.9f, 0.4f, 1.f}},
    {-9.f, 9.f, 5, {1.f, 0.45f, 0.3f, 1.f}},     {9.f, 27.f, 3, {0.45f, 0.9f, 0.4f, 1.f}},
    {27.f, 45.f, 2, {0.35f, 0.75f, 1.f, 1.f}},
};

// Builds the bonus dial as decoration that lets clicks through. The rotation tween turns the
// needle, and the roulette component gets the pivot it turns and the list of splits to compare it
// with.
void BuildRoulette(UiBuilder& b, GameUIManager* ui, eng::Transform* panel) {
    // The dial at its picture's shape; the needle turns about the hub, 140 px below the
    // dial's centre, so it hangs from a pivot there with its foot on the pivot.
    eng::Image* dial = b.Decor("Roulette", panel, {0.f, -110.f}, {640.f, 360.f}, "RouletteDial");
    eng::GameObject* pivot = b.Node("NeedlePivot", dial->transform(), {0.f, -140.f}, {0.f, 0.f});
    // The needle is 234 high and centred 118 above the pivot, so its foot is one unit above the
    // turning point. Changing its height means changing this offset too, or it no longer turns
    // about its foot.
    b.Decor("Needle", pivot->transform(), {0.f, 118.f}, {72.f, 234.f}, "RouletteNeedle");
    // The rotation sits on the pivot and not on the needle; on the needle it would spin the
    // picture about its own middle.
    auto* rotator = pivot->AddComponent<VexorTweenRotation>();
    rotator->Loop = -1;
    rotator->LoopType = eng::LoopType::Yoyo;
    auto* roulette = dial->gameObject()->AddComponent<VexorTweenRoulette>();
    roulette->RectTransIndicator = pivot->transform();
    roulette->DctRotator = rotator;
    for (size_t i = 0; i < std::size(kRouletteSplits); ++i) {
        const SplitLook& look = kRouletteSplits[i];
        // The first value is the split's index in the list, which keeps the id and the position
        // the same.
        roulette->SplitInfoList.push_back({static_cast<int>(i), look.from, look.to, look.multiplier, look.color});
    }
    dial->gameObject()->SetActive(false);
    ui->DctRoulette = roulette;
}

// The root stays active, yet nothing of it can be seen at first: the title waits outside the
// canvas and the box has no size. Both transforms are handed to the manager, which can move and
// scale them.
void BuildLuckyBox(UiBuilder& b, GameUIManager* ui, eng::Transform* panel) {
    eng::GameObject* root = b.Node("LuckyBox", panel, {}, {1080.f, 1920.f});
    auto* box = root->AddComponent<TweenLuckyBoxManager>();
    // At x -1200 with a width of 640 the title ends at -880, well left of the canvas edge at -540.
    // A wider title picture needs a start further out to stay hidden.
    box->TransTitle = b.Picture("Title", root->transform(), {-1200.f, 378.5f}, {640.f, 160.f}, "LuckyBoxTitle")->transform();
    eng::Image* chest = b.Picture("Box", root->transform(), {0.f, 100.f}, {200.f, 200.f}, "LuckyBox");
    // Scaled to zero so the chest stays invisible until something scales it up. Whatever shows it
    // must animate the scale, not just activate the object.
    chest->transform()->setLocalScale(glm::vec3(0.f));
    box->TransBox = chest->transform();
    ui->TwLuckyBox = box;
}

// Fills the result screen. Its buttons start hidden, because which of them apply depends on how
// the run ended; the roulette and the lucky box are added last, so they are drawn over the rest.
void BuildResult(UiBuilder& b, GameUIManager* ui, eng::Transform* panel) {
    ui->TxtResult = b.Label("Headline", panel, {0.f, 500.f}, "", 100);
    // Two or three lines ("STAGE N" over "SUCCESS!", the bonus stage's three): room for them
    // at full size, clear of the score panel below.
    ui->TxtResult->gameObject()->GetComponent<eng::RectTransform>()->sizeDelta = {900.f, 320.f};
    eng::Image* scoreInfo = b.Picture("ScoreInfo", panel, {0.f, 260.f}, {600.f, 160.f}, "ScorePanel");
    ui->GoScoreInfo = scoreInfo->gameObject();
    ui->TxtResultReason = b.Label("RunLine", panel, {0.f, 290.f}, "", 52, kPriceColor);
    ui->TxtResultReason->GetComponent<eng::RectTransform>()->sizeDelta = {900.f, 140.f};

    // The balance block grows about its coin while the balance counts up: the coin sits at
    // the block's origin, so it stays on screen however large the block gets.
    eng::GameObject* gold = b.Node("ResultGold", panel, {-440.f, 860.f}, {400.f, 100.f});
    // The block's transform is the one to scale, and the icon's transform is kept beside it as the
    // point for coins to fly to. The counter is a child, so it grows along with the block.
    ui->TransResultCurrGold = gold->transform();
    ui->TransResultCurrGoldIcon = b.Picture("GoldIcon", gold->transform(), {0.f, 0.f}, {72.f, 72.f}, "Coin")->transform();
    ui->DctResCurrGold = b.Counter("GoldCounter", gold->transform(), {180.f, 0.f}, 56);
    ui->DctResCurrGold->GetComponent<eng::RectTransform>()->sizeDelta = {260.f, 84.f};

    VexorTweenNumberText* reward = b.Counter("RewardCounter", panel, {40.f, 150.f}, 88);
    // The plain and the buffed coin are children of the reward counter at the same spot, so they
    // move with the number. One of them should be visible at a time; the plain one is by default.
    ui->DctResRewardGold = reward;
    ui->GoResRewardIcon = b.Picture("RewardIcon", reward->transform(), {-220.f, 0.f}, {96.f, 96.f}, "Coin")->gameObject();
    eng::Image* buffed = b.Picture("RewardBuffIcon", reward->transform(), {-220.f, 0.f}, {96.f, 96.f}, "CoinBuffed");
    buffed->gameObject()->SetActive(false);
    ui->GoResRewardBuffIcon = buffed->gameObject();

    // There are two switches here. Showing this parent reveals the advert button, but the claim
    // button under it is hidden on its own and needs a second SetActive before it appears.
    eng::GameObject* rewards = b.Node("RewardButtons", panel, {0.f, -420.f}, {900.f, 400.f});
    rewards->SetActive(false);
    ui->GoRewardBtnParent = rewards;
    eng::GameObject* ads = b.ButtonNode("AdsRewardBtn", rewards->transform(), {0.f, 60.f}, {560.f, 170.f}, "ButtonGreen",
                                        &GameUIManager::OnClickAdsBonusRewardBtn);
    ui->ImgAdsRewardBtn = ads->GetComponent<eng::Image>();
    ui->TxtAdsBonusRewardBtn = b.Label("Caption", ads->transform(), {0.f, 0.f}, "", 56);
    eng::GameObject* plain = b.ButtonNode("RewardBtn", rewards->transform(), {0.f, -140.f}, {360.f, 110.f}, "ButtonPlain",
                                          &GameUIManager::OnClickRewardBtn);
    b.Label("Caption", plain->transform(), {0.f, 4.f}, "CLAIM", 48, kDarkText)
        ->GetComponent<eng::RectTransform>()->sizeDelta = {300.f, 72.f};
    plain->SetActive(false);
    ui->GoRewardBtn = plain;

    eng::GameObject* skip = b.ButtonNode("SkipStageBtn", panel, {0.f, -150.f}, {460.f, 140.f}, "ButtonSkip",
                                     &GameUIManager::OnClickSkipStage);
    skip->SetActive(false);
    ui->GoSkipStageBtn = skip;

    // The name says retry, but a click runs OnClickLobby. The button spans the full canvas width
    // and 260 units of height, so a tap nearly anywhere along the bottom part hits it. Its caption
    // is left empty and filled through TxtResLobbyBtn.
    eng::GameObject* retry =
        b.ButtonNode("RetryBtn", panel, {0.f, -700.f}, {1080.f, 260.f}, "ButtonClear", &GameUIManager::OnClickLobby);
    ui->TxtResLobbyBtn = b.Label("Caption", retry->transform(), {0.f, 0.f}, "", 64);
    retry->SetActive(false);
    ui->GoRetryBtn = retry;

    BuildRoulette(b, ui, panel);
    BuildLuckyBox(b, ui, panel);
}

// The cover and the frame come first, so that the labels, buttons and marks added after them are
// drawn on top. Each toggle is a button with a mark over it, and the controller receives the
// marks, not the buttons.
void BuildSettings(UiBuilder& b, GameUIManager* ui, eng::Transform* panel) {
    b.Cover(panel);
    b.Picture("Frame", panel, {0.f, 0.f}, {860.f, 900.f}, "Popup");
    b.Label("Title", panel, {0.f, 370.f}, "SETTINGS", 64, kDarkText);
    b.Label("FrameRateLabel", panel, {0.f, 292.f}, "FRAME RATE", 40, kDarkText);
    b.Label("BgmLabel", panel, {-200.f, -240.f}, "MUSIC", 40, kDarkText)->GetComponent<eng::RectTransform>()->sizeDelta = {300.f, 60.f};
    b.Label("SfxLabel", panel, {200.f, -240.f}, "SOUND", 40, kDarkText)->GetComponent<eng::RectTransform>()->sizeDelta = {300.f, 60.f};
    b.ButtonNode("CloseBtn", panel, {380.f, 400.f}, {100.f, 100.f}, "Close", &GameUIManager::OnClickCloseSetting);
    b.ButtonNode("Frame30Btn", panel, {-200.f, 200.f}, {260.f, 120.f}, "Toggle30", &GameUIManager::OnClickFrameRate_30);
    b.ButtonNode("Frame60Btn", panel, {200.f, 200.f}, {260.f, 120.f}, "Toggle60", &GameUIManager::OnClickFrameRate_60);
    b.ButtonNode("BgmBtn", panel, {-200.f, -100.f}, {200.f, 200.f}, "Bgm", &GameUIManager::OnClickMuteToggleBGM);
    b.ButtonNode("SfxBtn", panel, {200.f, -100.f}, {200.f, 200.f}, "Sfx", &GameUIManager::OnClickMuteToggleSFX);
    // The marks lie over their buttons and only decorate them.
    ui->GoToggleFrame30 = b.Decor("Frame30Mark", panel, {-200.f, 200.f}, {80.f, 80.f}, "Check")->gameObject();
    ui->GoToggleFrame60 = b.Decor("Frame60Mark", panel, {200.f, 200.f}, {80.f, 80.f}, "Check")->gameObject();
    ui->GoToggleBgm = b.Decor("BgmMark", panel, {-200.f, -100.f}, {80.f, 80.f}, "Check")->gameObject();
    ui->GoToggleSfx = b.Decor("SfxMark", panel, {200.f, -100.f}, {80.f, 80.f}, "Check")->gameObject();
    // The mark is a child of the panel and not of this button, so it is placed in panel
    // coordinates: the button's left edge is at -220 and the mark is centred at -165. The caption
    // is shifted 45 to the right to make room. Moving the button means moving the mark as well.
    eng::GameObject* ghost =
        b.ButtonNode("GhostBtn", panel, {0.f, -350.f}, {440.f, 120.f}, "ButtonPlain", &GameUIManager::OnClickGhostToggle);
    b.Label("Caption", ghost->transform(), {45.f, 0.f}, "GHOST RUN", 46, kDarkText);
    ui->GoToggleGhost = b.Decor("GhostMark", panel, {-165.f, -350.f}, {72.f, 72.f}, "Check")->gameObject();
}

// The game's own adverts promote its stage modes, on the lobby's mode decorations.
struct HousePromoLook {
    // The sprite is kept as a bare name without its folder, because it is used both for Sprite(),
    // which adds "Image/UI/" itself, and for the full path handed to the advert setup.
    const char* title;
    const char* caption;
    const char* sprite;
};
constexpr HousePromoLook kHousePromos[] = {
    {"CHASER", "Catch the runaway before the floor falls!", "StartMask_Chaser"},
    {"SHEPHERD", "Round up every sheep in time!", "StartMask_Shepherd"},
    {"RACE", "Beat the racers to the goal!", "StartMask_Race"},
    {"ELECTRIC", "Dodge the thunder on the live floors!", "StartMask_Electric"},
    {"GOLD BONUS", "A coin on every floor!", "StartMask_GoldBonus"},
};

// Takes no controller, because no part of this dialog is stored in a field. The builder binds the
// two answers to it, and the panel as a whole is what gets shown and hidden.
void BuildExitAlert(UiBuilder& b, eng::Transform* panel) {
    b.Cover(panel);
    b.Picture("Frame", panel, {0.f, 0.f}, {760.f, 480.f}, "Popup");
    b.Label("Question", panel, {0.f, 110.f}, "Quit the game?", 60, kDarkText)
        ->GetComponent<eng::RectTransform>()->sizeDelta = {660.f, 90.f};
    b.Label("Kept", panel, {0.f, 30.f}, "Your progress is kept.", 36, kDarkText)
        ->GetComponent<eng::RectTransform>()->sizeDelta = {660.f, 60.f};
    b.ButtonNode("YesBtn", panel, {-180.f, -120.f}, {260.f, 120.f}, "ButtonYes", &GameUIManager::OnClickExitAlertYes);
    b.ButtonNode("NoBtn", panel, {180.f, -120.f}, {260.f, 120.f}, "ButtonNo", &GameUIManager::OnClickExitAlertNo);
}

}  // namespace

// Builds the whole UI and returns its controller, which belongs to the world. The screens are
// built in a block of their own, so that the construction scope has ended before the controller is
// looked up and returned.
GameUIManager* BuildUiScene(eng::World& world) {
    eng::GameObject* root = nullptr;
    {
        eng::World::ConstructionScope scope(world);
        root = world.CreateGameObject("GameUIManager");
        // The camera and the canvas are children of this object, so moving it carries the whole UI
        // along and the view stays the same.
        root->transform()->setPosition(kUiRootPosition);
        auto* ui = root->AddComponent<GameUIManager>();
        UiBuilder b(world, ui);

        eng::GameObject* camGo = world.CreateGameObject("UICamera", root->transform());
        camGo->transform()->setLocalPosition({0.f, 0.f, -kUiCameraDistance});
        auto* cam = camGo->AddComponent<eng::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = kCanvasHalfHeight;
        cam->nearClip = 1.f;
        cam->farClip = 2.f * kUiCameraDistance;
        ui->GameUICam = cam;

        eng::GameObject* canvas = b.Node("Canvas", root->transform(), {}, {1080.f, 1920.f});
        // The panels are created from back to front: settings lie over the lobby and the results,
        // and the exit question lies over all of them. The title panel alone starts visible.
        eng::GameObject* title = b.Panel("TitleUI", canvas->transform(), true);
        eng::GameObject* inGame = b.Panel("InGameUI", canvas->transform(), false);
        eng::GameObject* result = b.Panel("ResultUI", canvas->transform(), false);
        eng::GameObject* setting = b.Panel("SettingUI", canvas->transform(), false);
        eng::GameObject* exitAlert = b.Panel("ExitAlertUI", canvas->transform(), false);
        // Code outside this function reaches the screens through these fields. BuildServicesScene,
        // for example, hangs its two buttons on GoTitleUI and takes that panel's parent, the
        // canvas, for its own panels.
        ui->GoTitleUI = title;
        ui->GoInGameUI = inGame;
        ui->GoResultUI = result;
        ui->GoSettingUI = setting;
        ui->GoExitAlertUI = exitAlert;

        BuildLobby(b, ui, title->transform());
        BuildInGame(b, world, ui, inGame->transform());
        BuildResult(b, ui, result->transform());
        BuildSettings(b, ui, setting->transform());
        BuildExitAlert(b, exitAlert->transform());

        // Over every panel: a toast, then the spinner shown while an advert is up. The toast
        // sits in the band under the gold counter, clear of the result's headline.
        eng::Image* toast = b.Picture("Toast", canvas->transform(), {0.f, 735.f}, {920.f, 110.f}, {}, kToastColor);
        // A toast merely informs, so clicks pass through to the button beneath it. The indicator
        // below does not do this: its cover spans the canvas and keeps clicks from the screens
        // behind.
        toast->raycastTarget = false;
        ui->TxtToast = b.Label("Caption", toast->transform(), {0.f, 0.f}, "", 40);
        ui->TxtToast->GetComponent<eng::RectTransform>()->sizeDelta = {880.f, 96.f};
        toast->gameObject()->SetActive(false);
        ui->GoToast = toast->gameObject();

        eng::Image* indicator = b.Picture("Indicator", canvas->transform(), {0.f, 0.f}, {1080.f, 1920.f}, {}, kCoverColor);
        // The spinner's transform is kept apart from the cover that holds it, so turning the
        // spinner does not turn the dim cover with it.
        ui->TransIndicator = b.Picture("Spinner", indicator->transform(), {0.f, 0.f}, {160.f, 160.f}, "Spinner")->transform();
        indicator->gameObject()->SetActive(false);
        ui->GoIndicator = indicator->gameObject();

        // The house network's adverts go over everything on this canvas.
        for (const char* sprite : {"HouseAdFrame", "HouseAdClose", "HouseAdBanner"}) b.Sprite(sprite);
        eng::ads::SdkSetup& ads = eng::ads::Setup(world);
        ads.canvas = canvas->transform();
        // The advert setup belongs to the world and may already hold promos. Clearing the list
        // first keeps a second build in the same world from listing each promo twice.
        ads.promos.clear();
        for (const HousePromoLook& promo : kHousePromos)
            ads.promos.push_back({promo.title, promo.caption, "Image/UI/" + std::string(promo.sprite)});
        // The lobby's start button has already registered these pictures, so Sprite() finds them
        // here. The loop still matters for a promo that is given a picture of its own.
        for (const HousePromoLook& promo : kHousePromos) b.Sprite(promo.sprite);
    }
    return root->GetComponent<GameUIManager>();
}

// Registers a template and the function that builds one copy of it. That function works on the
// world it is passed and captures nothing, so it does not depend on the reference given here still
// being valid.
const eng::Prefab* CreateResultCoinTemplate(eng::World& world) {
    return world.resources().AddPrefab(
        "FxResCoin",
        [](eng::World& w) {
            eng::ParticleSystem* fx = scene::AddEffect(w, nullptr, "FxResCoin", {1.2f, false, false, 40.f, scene::Rgb(255, 215, 70)});
            eng::GameObject* root = fx->gameObject();
            auto* rect = root->AddComponent<eng::RectTransform>();
            rect->sizeDelta = {400.f, 100.f};
            // The flight component sits on the effect's own root, beside the particle system, and
            // is given both the effect and the coins it is to move.
            auto* flight = root->AddComponent<GoldGainFxManager>();
            flight->FxGoldGain = fx;
            // UI coins, so that they fly across the result screen to its gold icon.
            const eng::Sprite* sprite = w.resources().LoadSprite("Image/UI/Coin");
            // The sprite above is looked up but not registered here, so the coins have their
            // picture only if the UI scene, which registers Coin, was built first. Otherwise they
            // are images without a sprite.
            for (int i = 0; i < kResultCoinCount; ++i) {
                eng::GameObject* coin = w.CreateGameObject("Coin" + std::to_string(i), root->transform());
                coin->AddComponent<eng::RectTransform>()->sizeDelta = {72.f, 72.f};
                auto* img = coin->AddComponent<eng::Image>();
                img->sprite = sprite;
                // Spreads the coins 40 units apart around the root: the one at index
                // kResultCoinCount / 2 lands on x 0, its neighbours on -40 and 40. The division is
                // between integers, so with an even count the row reaches one step further to the
                // left. Coins 72 wide overlap by 32.
                coin->transform()->setLocalPosition({40.f * static_cast<float>(i - kResultCoinCount / 2), 0.f, 0.f});
                // Invisible until the flight scales them up, so a fresh copy does not flash a row
                // of coins before it starts.
                coin->transform()->setLocalScale(glm::vec3(0.f));
                flight->TransCoinList.emplace_back(coin->transform());
            }
            return root;
        },
        "Prefabs/Fx/FxResCoin");
}
