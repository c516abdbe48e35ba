/*
 * Runs the game's screens: it switches between the panels, fills the in-game display for the stage
 * mode, keeps the lobby in step with the stored data and opens the result. Control goes from
 * OnClickGameStart through the events of a run to OnResultGame, and back to the title with
 * OnClickLobby. Changes of gold and character come in through data hooks, which look up the
 * current controller at each call. A rewarded clear starts a timed show whose callbacks compare
 * showGeneration_ before they act. Managers, data and scene references may be absent, so the
 * methods check for them and leave out the part that needs them.
 */
#include "ui/GameUIManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "data/GameDataHooks.h"
#include "library/InstallHook.h"
#include "data/GameDataManager.h"
#include "data/TableCharacter.h"
#include "data/TableStage.h"
#include "library/GameUtility.h"
#include "library/VexorTweenColor.h"
#include "library/VexorTweenNumberText.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenScale.h"
#include "platform/Log.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/GameCameraManager.h"
#include "presentation/GameSoundManager.h"
#include "presentation/ResourceManager.h"
#include "stage/EnemyUnit.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"
#include "services/AdsManager.h"
#include "services/GameAdsHelper.h"
#include "ui/BuffButtonCtrl.h"
#include "ui/ScreenHelpers.h"
#include "ui/GoldGainFxManager.h"
#include "ui/TweenLuckyBoxManager.h"
#include "ui/VexorTweenRoulette.h"

namespace {

// Degrees per second of real time: the spinner keeps turning while an advert pauses the game.
constexpr float kIndicatorDegreesPerSecond = -200.f;
// Added to the popup's local position, so it is measured in the units of its parent.
constexpr float kCoinPopupRise = 180.f;
constexpr float kInGameGoldCountDuration = 0.5f;
// Handed to PlayBgm as the delay of the lobby music; a clear holds it back 1.5 s longer than a
// failure.
constexpr float kLobbyMusicDelayAfterClear = 3.5f;
constexpr float kLobbyMusicDelayAfterFail = 2.f;

// Texts shown during play are put together in buffers kept per thread (one world each), so
// that once warm neither a result nor a snow pick-up allocates.
const std::string& Headline(std::string_view before, int number, std::string_view after) {
    // One buffer per thread serves each call, so the returned reference shows the new text after
    // the next call. Use or copy the text before calling again. Headline("STAGE ", 12,
    // "\nSUCCESS!") gives "STAGE 12" with "SUCCESS!" on the line below.
    thread_local std::string text;
    // Enough for a 32-bit int, whose longest form, -2147483648, has 11 characters. to_chars writes
    // no terminating zero, so the length comes from the end pointer.
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    text.assign(before);
    // If the conversion failed, an empty range is appended and the text goes without a number.
    text.append(digits, ec == std::errc() ? end : digits);
    text.append(after);
    return text;
}

// Remembers the last model and builds the name again only when another model is asked for. The
// returned reference changes with that next model, so it should not be kept.
const std::string& FreezeIconName(const std::string& model) {
    thread_local std::string forModel, name;
    // The first test covers the very first call: an empty model would equal the initial forModel
    // and return a name that was not built yet.
    if (name.empty() || forModel != model) {
        forModel = model;
        name = model + "_Freeze";
    }
    return name;
}

// The hooks outlive any one world; without a world or a screen controller they do nothing,
// and they never create a controller of their own.
GameUIManager* CurrentUi() {
    // The world is checked first, then whether a controller exists, and Instance is called last,
    // because asking for the instance is the step that could create one.
    return eng::World::CurrentOrNull() && GameUIManager::IsValid() ? GameUIManager::Instance() : nullptr;
}

}  // namespace

using namespace screens;

// ---- creation, first frame, per frame ---------------------------------------------------

void GameUIManager::Awake() {
    MonoSingletonWithCreateDontDestory<GameUIManager>::Awake();
    SetObjectActive(TxtInGameDistance, true);
    SetObjectActive(TxtInGameScore, false);
    SetActive(GoBuffUIModule, true);
    InstallDataHooks();
}

// The plus sign turns each lambda without captures into a plain function pointer. The hooks
// therefore hold no pointer to this controller and remain usable after it is gone, since CurrentUi
// then returns null.
void GameUIManager::InstallDataHooks() {
    GameDataHooks& hooks = DataHooks();
    InstallHook(hooks.onChangeGold, +[] {
        if (GameUIManager* ui = CurrentUi()) ui->OnChangeGold();
    });
    InstallHook(hooks.onChangePlayer, +[] {
        if (GameUIManager* ui = CurrentUi()) ui->OnChangePlayer();
    });
}

// Draws the lobby once from the stored data, since the hooks report later changes but not the
// values present at the start.
void GameUIManager::Start() {
    OnChangeGold();
    OnChangeStage();
    OnChangePlayer();
    if (GameMainManager* main = Main())
        if (GameCameraManager* cam = main->CamMng()) cam->SetCamMode(true);
}

void GameUIManager::Update() {
    if (world().input().GetBackDown()) OnClickBack();
    RefreshRemainTime();
    TurnIndicator();
    CountDownToast();
}

// A second toast replaces the text and starts the time again, so toasts do not queue.
void GameUIManager::ShowToast(const std::string& text) {
    if (!GoToast) return;
    SetText(TxtToast, text);
    SetActive(GoToast, true);
    toastLeft_ = kToastSeconds;
}

void GameUIManager::CountDownToast() {
    // Zero or less means that no toast is running; the object is thus switched off once, in the
    // frame that crosses zero, and left alone afterwards.
    if (toastLeft_ <= 0.f) return;
    // Real time: a toast shown while an advert stops the game clock still goes away.
    toastLeft_ -= world().time().unscaledDeltaTime;
    if (toastLeft_ <= 0.f) SetActive(GoToast, false);
}

const char* GameUIManager::CauseText(eRunEndCause cause) {
    // There is no default label, so a compiler can warn when a new cause has no text. None and
    // values outside the list fall through to the empty string.
    switch (cause) {
        case eRunEndCause::FloorsFell: return "The floors fell away!";
        case eRunEndCause::TimeUp: return "Time up!";
        case eRunEndCause::Struck: return "Struck by thunder!";
        case eRunEndCause::RacerFirst: return "A racer got there first!";
        case eRunEndCause::WrongSide: return "Wrong side!";
        case eRunEndCause::None: break;
    }
    return "";
}

// The floor reached and the best floor so far, after a failure with its cause above them.
// The best is the stored best score, raised here when the run went higher.
void GameUIManager::ShowRunLine(bool isSuccess) {
    GameMainManager* main = Main();
    if (!TxtResultReason || !main) return;
    const GameMainManager::Outcome& run = main->LastOutcome();
    GameDataManager* data = Data();
    // Without stored data the run's own floor stands in as the best.
    int best = data ? data->BestScore() : run.playerFloor;
    if (data && run.playerFloor > best) {
        data->SetBestScore(run.playerFloor);
        // Read back rather than assumed, so the line shows the value the data manager has kept.
        best = data->BestScore();
    }
    // A failure at floor 12 with a best of 30 gives "Time up!" above "Floor 12   Best 30". With
    // cause None the line break is still there, so the floor stays on the second line.
    std::string line = isSuccess ? std::string() : std::string(CauseText(run.cause)) + "\n";
    line += "Floor " + Comma(run.playerFloor) + "   Best " + Comma(best);
    SetText(TxtResultReason, line);
}

void GameUIManager::RefreshRemainTime() {
    eng::Text* txt = TxtInGameRemainTime.get();
    if (!txt || !txt->gameObject()->activeInHierarchy()) return;
    GameMainManager* main = Main();
    // Until play begins, the limit written by OnClickGameStart stays on the screen.
    if (!main || !main->IsGamePlaying) return;
    const int remain = main->GetRemainTime();
    // Called each frame, so an unchanged number builds no text. The text itself is compared as
    // well, because OnClickGameStart writes to it directly and the remembered number alone would
    // miss that.
    if (remain == shownRemainTime_ && txt->text == shownRemainText_ && !shownRemainText_.empty()) return;
    shownRemainTime_ = remain;
    shownRemainText_ = Comma(remain);
    txt->text = shownRemainText_;
}

void GameUIManager::TurnIndicator() {
    eng::GameObject* indicator = GoIndicator.get();
    eng::Transform* spinner = TransIndicator.get();
    if (!indicator || !indicator->activeSelf() || !spinner) return;
    // At 60 frames per second this is about -3.3 degrees a frame.
    const float degrees = kIndicatorDegreesPerSecond * world().time().unscaledDeltaTime;
    // The step is multiplied on the right, which turns the spinner about its own forward axis and
    // keeps any tilt it already has.
    spinner->setLocalRotation(spinner->localRotation() *
                              glm::angleAxis(glm::radians(degrees), eng::dir::forward));
}

// Each panel is compared with the one value, so opening one closes the other four. Callers need
// not hide the panel they come from.
void GameUIManager::ShowPanel(Panel panel) {
    SetActive(GoTitleUI, panel == Panel::Title);
    SetActive(GoInGameUI, panel == Panel::InGame);
    SetActive(GoResultUI, panel == Panel::Result);
    SetActive(GoSettingUI, panel == Panel::Setting);
    SetActive(GoExitAlertUI, panel == Panel::ExitAlert);
}

// ---- in-game HUD ------------------------------------------------------------------------

void GameUIManager::OnClickGameStart() {
    PlaySound(SoundType::Click);
    // Empties the popup, so the "+" amount of an earlier run does not show before the first coin
    // of this one.
    if (VexorTweenPosition* popup = DctPosInGameCoin.get())
        if (auto* txt = popup->GetComponent<eng::Text>()) txt->text.clear();
    GameDataManager* data = Data();
    // Sets the counter to the stored gold at once; OnGainGold counts on from there.
    if (VexorTweenNumberText* gold = DctInGameCurrGold.get(); gold && data) gold->SetValueText(data->Gold());

    GameMainManager* main = Main();
    // Without a stage controller the mode is None, which leaves the parts tied to a mode hidden
    // below.
    const eStageMode mode = main ? main->CurrStageMode() : eStageMode::None;
    const Vexor53::TableStage* stage = main ? main->CurrStageData() : nullptr;
    const bool chaser = mode == eStageMode::Chaser;
    const bool shepherd = mode == eStageMode::Shepherd;
    const bool race = mode == eStageMode::Race;
    const bool electric = mode == eStageMode::Electric;
    const bool goldBonus = mode == eStageMode::GoldBonus;

    if (eng::Text* distance = TxtInGameDistance.get()) {
        // Shown before it is written: the distance only refreshes while its text is shown,
        // and a Chaser stage after another mode would otherwise start on a stale number.
        distance->gameObject()->SetActive(chaser);
        // Enemy floor minus player floor: an enemy on floor 8 and a player on floor 5 show 3.
        if (chaser && main && main->Player && main->Enemy)
            OnJumpUnit(main->Enemy->CurrFloor - main->Player->CurrFloor);
    }

    if (chaser) {
        SetChaserEnemyIcon(false);
    } else if (shepherd) {
        SetSheepIcon(false);
    }

    if (eng::Text* sheep = TxtInGameSheepCnt.get()) {
        if (shepherd && stage) sheep->text = std::to_string(stage->ENEMY_COUNT);
        sheep->gameObject()->SetActive(shepherd);
    }

    if (eng::Text* remain = TxtInGameRemainTime.get()) {
        // Writes the time limit with the character's buff applied; RefreshRemainTime takes the
        // text over once play runs.
        if ((shepherd || electric) && stage && data) remain->text = Comma(data->GetBuffAppliedLimitTime(stage->LIMIT_TIME));
        remain->gameObject()->SetActive(shepherd || electric);
    }

    if (eng::Text* floors = TxtInGameRemainFloor.get()) {
        // Can be called before the text is shown, because OnJumpPlayer checks the mode and not
        // whether its text is active.
        OnJumpPlayer();
        floors->gameObject()->SetActive(race || electric);
    }

    if (!GameUtility::OutOfRange(0, DctScaleInGameRank)) {
        // The player starts a race in last place. With three racers that is rank 4, so the badge
        // at index 3 is shown.
        const int last = (stage ? stage->ENEMY_COUNT : 0) + 1;
        for (size_t i = 0; i < DctScaleInGameRank.size(); ++i) {
            VexorTweenScale* badge = DctScaleInGameRank[i].get();
            if (!badge) continue;
            // An earlier race may have left the badge in the middle of its tween. The tween is
            // stopped before the scale is reset, or it could overwrite the start scale again.
            badge->KillTween();
            badge->transform()->setLocalScale(badge->StartScale);
            const bool shown = race && static_cast<int>(i) + 1 == last;
            badge->gameObject()->SetActive(shown);
            if (shown) badge->RunTween();
        }
    }

    const int character = data ? data->CurrCharacter() : 0;
    auto owns = [&](eBuffType buff) { return data && data->HasBuffFromCharacter(buff, character); };
    // A buff icon needs two things: the character carries the buff, and the mode is one of those
    // listed for it. A Race shows none of the three.
    SetActive(GoInGameFreezeBuffIcon, owns(eBuffType::Freeze) && (chaser || shepherd));
    SetActive(GoInGameLimitTimeBuffIcon, owns(eBuffType::LimitTime) && (shepherd || electric));
    SetActive(GoInGameCoinBuffIcon, owns(eBuffType::Coin) && (chaser || electric || goldBonus));

    EnableInGameBestRecord(false);
    // The cover comes up before the game is made ready. Taking it away later is what starts the
    // run, through EnableTouchTutorial(false).
    EnableTouchTutorial(true);
    ShowPanel(Panel::InGame);
    // Comes last, when the texts, the icons and the panel are already set for this stage.
    if (main) main->OnReadyGame();
}

void GameUIManager::OnJumpUnit(int distance) {
    eng::Text* txt = TxtInGameDistance.get();
    // Asks for the text's own active flag and not for that of its parents. OnClickGameStart writes
    // the first distance before it shows the in-game panel, and a check of the whole hierarchy
    // could drop that write.
    if (txt && txt->gameObject()->activeSelf()) txt->text = Comma(distance);
}

void GameUIManager::OnJumpPlayer() {
    eng::Text* txt = TxtInGameRemainFloor.get();
    GameMainManager* main = Main();
    if (!txt || !main) return;
    const eStageMode mode = main->CurrStageMode();
    // Race and Electric are the modes that show the floors left; in the others the old text stays,
    // hidden.
    if (mode != eStageMode::Race && mode != eStageMode::Electric) return;
    const Vexor53::TableStage* stage = main->CurrStageData();
    PlayerUnit* player = main->Player.get();
    if (!stage || !player) return;
    // Passing the goal shows 0 and not a negative number: goal 50 with the player on 52 gives
    // max(0, -2) = 0.
    txt->text = Comma(std::max(0, stage->GOAL_FLOOR - player->CurrFloor));
}

void GameUIManager::OnGainGold() {
    GameDataManager* data = Data();
    const int coin = data ? data->GetBuffAppliedCoinPerGold() : 0;
    if (VexorTweenPosition* popup = DctPosInGameCoin.get()) {
        if (auto* txt = popup->GetComponent<eng::Text>()) txt->text = "+" + std::to_string(coin);
        // The popup is placed first, because its start position is read from where it stands
        // afterwards. Read earlier, the rise would begin at the place of the previous coin.
        MoveCoinPopupToPlayer(popup);
        popup->IsLocal = true;
        popup->StartPosition = popup->transform()->localPosition();
        popup->EndPosition = popup->StartPosition + glm::vec3(0.f, kCoinPopupRise, 0.f);
        popup->RunTween();
    }
    if (VexorTweenColor* fade = DctColorInGameCoin.get()) fade->RunTween();
    // Counts from the stored gold to the stored gold plus this coin, so the call belongs before
    // the coin is stored. With 120 stored and a coin worth 5 it runs from 120 to 125.
    if (VexorTweenNumberText* gold = DctInGameCurrGold.get(); gold && data)
        gold->TweenValueChange(data->Gold(), GameUtility::SaturatingAdd(data->Gold(), coin), kInGameGoldCountDuration);
}

void GameUIManager::MoveCoinPopupToPlayer(VexorTweenPosition* popup) {
    GameMainManager* main = Main();
    PlayerUnit* player = main ? main->Player.get() : nullptr;
    eng::Camera* mainCam = eng::Camera::main();
    eng::Camera* uiCam = GameUICam.get();
    // If the player or a camera is absent, the popup stays where it is and rises from there.
    if (!player || !mainCam || !uiCam) return;
    // The two cameras share the screen but not a world space. The player's position goes to screen
    // coordinates through the main camera and from there into the space of the UI camera.
    const glm::vec3 screen = mainCam->WorldToScreenPoint(player->transform()->position());
    popup->transform()->setPosition(uiCam->ScreenToWorldPoint(screen));
}

void GameUIManager::OnDetectPlayerOnRace() {
    GameMainManager* main = Main();
    if (!main || main->CurrStageMode() != eStageMode::Race) return;
    const int rank = main->GetPlayerRankOnRace();
    for (size_t i = 0; i < DctScaleInGameRank.size(); ++i) {
        VexorTweenScale* badge = DctScaleInGameRank[i].get();
        if (!badge) continue;
        // Ranks count from 1 and badges from 0, so rank 2 shows the badge at index 1. A rank
        // outside the list hides them all.
        const bool shown = static_cast<int>(i) == rank - 1;
        badge->gameObject()->SetActive(shown);
        // The tween runs at each call, even when the rank has stayed the same.
        if (shown) badge->RunTween();
    }
}

void GameUIManager::OnArrestedSheep(int remainSheepCnt) { SetText(TxtInGameSheepCnt, std::to_string(remainSheepCnt)); }

void GameUIManager::EnableInGameBestRecord(bool enable) {
    SetActive(GoInGameNewRecord, enable);
    if (VexorTweenScale* pulse = DctScaleInGameScore.get()) {
        if (enable) {
            pulse->RunTween();
        } else {
            // Stopping the tween leaves the scale wherever the pulse was, so it is set back to 1
            // afterwards.
            pulse->KillTween();
            pulse->transform()->setLocalScale(glm::vec3(1.f));
        }
    }
}

void GameUIManager::SetChaserEnemyIcon(bool isFreeze) {
    eng::Image* img = ImgEnemyIcon.get();
    GameMainManager* main = Main();
    const Vexor53::TableStage* stage = main ? main->CurrStageData() : nullptr;
    ResourceManager* res = ResourceManager::Instance();
    if (!img || !stage || !res) return;
    const std::string& model = stage->SINGLE_ENEMY_MODEL;
    // The frozen icon is found by name: the model name with "_Freeze" added.
    img->sprite = res->GetLoadedEnemyIcon(isFreeze ? FreezeIconName(model) : model);
}

void GameUIManager::SetSheepIcon(bool isFreeze) {
    // The sheep sprite goes to the sheep image, which sits with the sheep count and is
    // hidden with it outside Shepherd stages, as the enemy image is with the distance.
    eng::Image* img = ImgSheepIcon.get();
    ResourceManager* res = ResourceManager::Instance();
    if (!img || !res) return;
    // Built once and kept, so changing the icon during play creates no new strings.
    static const std::string kIcon = "SheepIcon", kFrozenIcon = "SheepIcon_Freeze";
    img->sprite = res->GetLoadedEnemyIcon(isFreeze ? kFrozenIcon : kIcon);
}

void GameUIManager::EnableTouchTutorial(bool enable) {
    eng::GameObject* cover = GoTouchTutorial.get();
    if (!cover) return;
    GameMainManager* main = Main();
    // The run starts when a visible cover is taken away during play. The flag is read before the
    // cover changes; a second call with false finds the cover already hidden and does not start
    // the run again.
    if (main && main->IsGamePlaying && cover->activeSelf() && !enable) main->OnStartGame();
    cover->SetActive(enable);
}

bool GameUIManager::IsEnableTouchTutorial() const {
    const eng::GameObject* cover = GoTouchTutorial.get();
    return cover && cover->activeSelf();
}

// ---- lobby ------------------------------------------------------------------------------

void GameUIManager::OnLobbyEnter() {
    // Ends an offered free upgrade. This has to come before OnChangeBuff below, which reads the
    // value to decide which button is free.
    FreeBuffType = eBuffType::None;
    ClearCoinFlight();
    OnChangeGold();
    OnChangeStage();
    OnChangeBuff();
}

void GameUIManager::OnChangeStage() {
    GameDataManager* data = Data();
    if (!data) return;
    const int stageNo = data->Stage();
    for (const auto& ref : TxtStageList) SetText(ref, "STAGE " + Comma(stageNo));
    if (GameUtility::OutOfRange(0, GoGameStartMaskedList)) return;
    const Vexor53::TableStage* stage = data->GetStageData(stageNo);
    const int mode = stage ? stage->STAGE_MODE : 0;
    // Mode n belongs to entry n - 1. A stage without data has mode 0, which matches no index, so
    // all entries are hidden.
    for (size_t i = 0; i < GoGameStartMaskedList.size(); ++i)
        SetActive(GoGameStartMaskedList[i], static_cast<int>(i) == mode - 1);
}

void GameUIManager::OnChangeGold() {
    GameDataManager* data = Data();
    if (!data) return;
    const int gold = data->Gold();
    for (const auto& ref : TxtGoldList) SetText(ref, Comma(gold));
    // The result counter follows too, set at once and without counting.
    if (VexorTweenNumberText* counter = DctResCurrGold.get()) counter->SetValueText(gold);
}

void GameUIManager::OnChangeBuff() {
    GameDataManager* data = Data();
    if (!data) return;
    const int finalLevel = data->FinalBuffLevel();
    // The price function is held as a pointer to member, which lets one loop serve four buffs that
    // differ in level and price.
    struct Row {
        BuffButtonCtrl* button;
        eBuffType buff;
        int level;
        int (GameDataManager::*price)(bool, int) const;
    };
    const Row rows[] = {
        {BuffFreezeCtrl.get(), eBuffType::Freeze, data->FreezeBuffLevel(), &GameDataManager::GetFreezeBuffUpgradePrice},
        {BuffLimitTimeCtrl.get(), eBuffType::LimitTime, data->LimitTimeBuffLevel(),
         &GameDataManager::GetLimitTimeBuffUpgradePrice},
        {BuffCoinCtrl.get(), eBuffType::Coin, data->CoinBuffLevel(), &GameDataManager::GetCoinBuffUpgradePrice},
        {BuffRewardCtrl.get(), eBuffType::Reward, data->RewardBuffLevel(), &GameDataManager::GetRewardBuffUpgradePrice},
    };
    for (const Row& row : rows) {
        if (!row.button) continue;
        const bool isMax = row.level >= finalLevel;
        // A buff at its final level is not marked free, even if it is the one on offer.
        const bool isFree = FreeBuffType == row.buff && row.level < finalLevel;
        row.button->SetPrice((data->*row.price)(isMax, row.level), isFree);
        row.button->SetLevel(row.level, isMax);
    }
}

void GameUIManager::OnChangePlayer() {
    GameDataManager* data = Data();
    if (!data) return;
    const int c = data->CurrCharacter();
    const Vexor53::TableCharacter* row = data->GetCharacterData(c);
    const bool owned = data->HasCharacter(c);
    // A character without a table row gets the price type None, so neither buying button appears.
    const auto priceType = row ? static_cast<ePriceType>(row->PRICE_TYPE) : ePriceType::None;

    // Characters run from 1 to the row count; the arrow that would lead past either end is hidden.
    SetActive(GoPrevPlayerBtn, c != 1);
    SetActive(GoNextPlayerBtn, c != data->GetCharacterDataCount());

    if (eng::GameObject* goldBtn = GoPlayerGoldBuyingBtn.get()) {
        if (eng::Text* price = TxtPriceGold.get(); price && row) {
            price->text = Comma(row->PRICE);
            // Gold equal to the price is enough and stays white; one less turns it red.
            price->color = data->Gold() < row->PRICE ? eng::Color::Red() : eng::Color::White();
        }
        goldBtn->SetActive(!owned && priceType == ePriceType::Gold);
    }
    if (eng::GameObject* adsBtn = GoPlayerAdsBuyingBtn.get()) {
        // Screens without an advert front (tools, tests of the screens alone) show the
        // progress; a front that cannot show adverts says so.
        const bool ads = !Ads() || AdsAvailable();
        // Shows adverts watched out of adverts needed, such as "1/3".
        if (eng::Text* price = TxtPriceAds.get(); price && row)
            price->text = ads ? std::to_string(data->GetAdsViewCountForCharacter(row->CHARACTER_INDEX)) + "/" +
                                    std::to_string(row->PRICE)
                              : kNoAdsText;
        SetButtonInteractable(GoPlayerAdsBuyingBtn, ads);
        adsBtn->SetActive(!owned && priceType == ePriceType::Ads);
    }

    // A character that is not owned can be looked at, but the start button gives way and the buffs
    // are locked.
    SetActive(GoGameStartBtn, owned);
    SetActive(GoBuffLock, !owned);

    const std::pair<const eng::Ref<BuffButtonCtrl>*, eBuffType> buttons[] = {
        {&BuffFreezeCtrl, eBuffType::Freeze},
        {&BuffLimitTimeCtrl, eBuffType::LimitTime},
        {&BuffCoinCtrl, eBuffType::Coin},
        {&BuffRewardCtrl, eBuffType::Reward},
    };
    for (const auto& [ref, buff] : buttons)
        if (BuffButtonCtrl* button = ref->get()) button->Enable(data->HasBuffFromCharacter(buff, c));

    // The free upgrade does not carry over to another character. It is cleared before
    // OnChangeBuff, so the prices are drawn without it.
    FreeBuffType = eBuffType::None;
    OnChangeBuff();
}

void GameUIManager::SetIndicator(bool onoff) { SetActive(GoIndicator, onoff); }

// ---- result -----------------------------------------------------------------------------

void GameUIManager::OnResultGame(bool isSuccess) {
    GameMainManager* main = Main();
    GameDataManager* data = Data();
    const eStageMode mode = main ? main->CurrStageMode() : eStageMode::None;

    // Tests the result as reported, before a GoldBonus end is turned into a clear further down.
    if (isSuccess) {
        ResourceManager* res = ResourceManager::Instance();
        if (eng::ParticleSystem* firework = res ? res->FxResFirework.get() : nullptr) {
            firework->gameObject()->SetActive(true);
            // Stop comes before Play, so a firework still running from an earlier result begins
            // anew.
            firework->Stop();
            firework->Play();
            PlaySound(SoundType::ResultFirework);
        }
    }
    // Ends what may be left of an earlier show before the state of the new one is set.
    StopRewardShow();
    IsLuckyExtraReward = false;
    const int baseReward = RewardBase();
    const bool goldBonus = mode == eStageMode::GoldBonus;
    // Every GoldBonus end counts as a clear without a stage reward; the firework above
    // still followed what the stage controller reported.
    if (goldBonus) isSuccess = true;

    SetActive(GoScoreInfo, false);
    SetActive(GoSkipStageBtn, false);

    // Kept now, because storing the clear moves the stage on: after clearing stage 1 the data says
    // 2, while the headline and the record still need 1.
    const int playedStage = data ? data->Stage() : 0;
    if (goldBonus) {
        SetText(TxtResult, Headline("BONUS\nSTAGE ", playedStage, "\nCOMPLETE!"));
    } else if (isSuccess) {
        SetText(TxtResult, Headline("STAGE ", playedStage, "\nSUCCESS!"));
    } else {
        static const std::string kFail = "STAGE\nFAIL";
        SetText(TxtResult, kFail);
    }
    SetText(TxtResLobbyBtn, isSuccess ? "TAP TO NEXT" : "TAP TO RETRY");
    ShowRunLine(isSuccess);

    // A clear worth nothing skips the whole show and goes straight to the continue control at the
    // end.
    const bool rewarded = isSuccess && baseReward > 0;
    if (data) {
        if (isSuccess) {
            // The reward is owed from this moment on; the show only decides how much more.
            data->StoreClear(rewarded ? baseReward : 0);
            // The lobby texts take the new stage now, while the result panel is on the screen.
            OnChangeStage();
        } else {
            // The count is raised before the test below, so the failure that has just happened is
            // included in it.
            data->SetStageFailCount(GameUtility::SaturatingAdd(data->StageFailCount(), 1));
            // Skipping is an advert; with none to show, the offer is not made.
            SetActive(GoSkipStageBtn, data->StageFailCount() > GameConfig::StageFailCountForSkip && AdsAvailable());
        }
    }

    if (GameSoundManager* sound = GameSoundManager::Instance())
        sound->PlayBgm(0, isSuccess ? kLobbyMusicDelayAfterClear : kLobbyMusicDelayAfterFail);

    // A failure can be retried at once. After a rewarded clear the button stays hidden while the
    // show runs, so the player cannot leave through it too early.
    SetActive(GoRetryBtn, !isSuccess);
    SetActive(GoRewardBtnParent, false);
    SetActive(GoRewardBtn, false);
    SetObjectActive(ImgAdsRewardBtn, false);
    SetObjectActive(DctResRewardGold, rewarded);
    const bool rewardBuff = data && data->HasBuffFromCharacter(eBuffType::Reward, data->CurrCharacter());
    SetActive(GoResRewardIcon, !rewardBuff);
    SetActive(GoResRewardBuffIcon, rewardBuff);
    SetObjectActive(DctRoulette, false);

    ShowPanel(Panel::Result);
    // The stored balance without the reward owed; that is added when the show pays out.
    if (VexorTweenNumberText* counter = DctResCurrGold.get(); counter && data) counter->SetValueText(data->Gold());

    lastResult_.count += 1;
    lastResult_.lastSuccess = isSuccess;
    lastResult_.lastStage = playedStage;
    // Uses the result after the GoldBonus change, so a failure records no base. The lucky flag,
    // the multiplier and the paid sum start empty, because they are not decided yet.
    lastResult_.rewardBase = isSuccess ? baseReward : 0;
    lastResult_.lucky = false;
    lastResult_.multiplier = 0;
    lastResult_.rewardPaid = 0;
    lastResult_.skipped = skipping_;
    // Used up here, so a later result is not marked as skipped as well.
    skipping_ = false;

    if (rewarded) {
        if (VexorTweenNumberText* counter = DctResRewardGold.get()) {
            counter->InitStrFormat(kRewardCounterFormat);
            // The count ends later, when the controller may be gone or another show may have
            // begun. The callback therefore goes through a reference it can test, and compares the
            // generation it captured with the present one before it goes on to OnRewardCounted.
            eng::Ref<GameUIManager> self(this);
            counter->TweenValueChange(0, baseReward, kRewardCountDuration, 0.f, nullptr, [self, show = showGeneration_] {
                if (GameUIManager* ui = self.get(); ui && ui->showGeneration_ == show) ui->OnRewardCounted();
            }, true);
        }
        // Leaves the continue control hidden, since the next step belongs to the callback above.
        return;
    }
    // Reached by failures and by clears without a reward, which have no show to wait for.
    SetActive(GoRetryBtn, true);
}

void GameUIManager::OnClickLobby() {
    PlaySound(SoundType::Click);
    // The show is stopped before the stage controller enters the lobby, so its timers do not act
    // on a screen that has been left.
    StopRewardShow();
    SetObjectActive(DctRoulette, false);
    if (GameMainManager* main = Main()) {
        main->OnLobbyEnter();
        if (GameCameraManager* cam = main->CamMng()) cam->SetCamMode(true);
    }
    // The title panel is shown last, after the lobby and the camera have been set up behind the
    // result.
    ShowPanel(Panel::Title);
}
