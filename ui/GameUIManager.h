#pragma once
// One controller for every screen: lobby and settings, the in-game HUD and the result
// screen. Every scene reference is optional and tested before use.
#include <string>
#include <vector>

#include "data/GameEnums.h"
#include "library/MonoSingletonWithCreateDontDestory.h"
#include "platform/Presentation.h"

class BuffButtonCtrl;
class VexorTweenRoulette;
class VexorTweenNumberText;
class VexorTweenPosition;
class VexorTweenColor;
class VexorTweenScale;
class TweenLuckyBoxManager;
class GoldGainFxManager;

class GameUIManager : public MonoSingletonWithCreateDontDestory<GameUIManager> {
public:
    eng::Ref<eng::Camera> GameUICam;
    std::vector<eng::Ref<eng::Text>> TxtStageList;
    std::vector<eng::Ref<eng::Text>> TxtGoldList;
    std::vector<eng::Ref<eng::GameObject>> GoGameStartMaskedList;
    eng::Ref<BuffButtonCtrl> BuffFreezeCtrl, BuffLimitTimeCtrl, BuffCoinCtrl, BuffRewardCtrl;
    eng::Ref<eng::GameObject> GoBuffUIModule;
    eng::Ref<eng::GameObject> GoGameStartBtn;
    eng::Ref<eng::GameObject> GoPrevPlayerBtn, GoNextPlayerBtn;
    eng::Ref<eng::GameObject> GoPlayerGoldBuyingBtn, GoPlayerAdsBuyingBtn;
    eng::Ref<eng::Text> TxtPriceGold, TxtPriceAds;
    eng::Ref<eng::GameObject> GoBuffLock;
    eng::Ref<eng::GameObject> GoToggleFrame30, GoToggleFrame60, GoToggleBgm, GoToggleSfx, GoToggleGhost;
    eng::Ref<VexorTweenRoulette> DctRoulette;
    eng::Ref<VexorTweenNumberText> DctResCurrGold, DctResRewardGold;
    eng::Ref<eng::Transform> TransResultCurrGold, TransResultCurrGoldIcon;
    eng::Ref<eng::GameObject> GoRewardBtnParent, GoRewardBtn, GoRetryBtn;
    eng::Ref<eng::Image> ImgAdsRewardBtn;
    eng::Ref<eng::Text> TxtResult, TxtResLobbyBtn, TxtAdsBonusRewardBtn;
    eng::Ref<eng::GameObject> GoScoreInfo;
    eng::Ref<eng::GameObject> GoSkipStageBtn;
    eng::Ref<eng::GameObject> GoResRewardIcon, GoResRewardBuffIcon;
    eng::Ref<TweenLuckyBoxManager> TwLuckyBox;
    eng::Ref<eng::Text> TxtInGameDistance;
    eng::Ref<eng::Text> TxtInGameScore;
    eng::Ref<VexorTweenNumberText> DctInGameCurrGold;
    eng::Ref<VexorTweenPosition> DctPosInGameCoin;
    eng::Ref<VexorTweenColor> DctColorInGameCoin;
    eng::Ref<eng::GameObject> GoTouchTutorial;
    eng::Ref<eng::GameObject> GoInGameNewRecord;
    eng::Ref<VexorTweenScale> DctScaleInGameScore;
    eng::Ref<eng::Image> ImgEnemyIcon;
    eng::Ref<eng::Image> ImgSheepIcon;
    eng::Ref<eng::Text> TxtInGameSheepCnt;
    eng::Ref<eng::Text> TxtInGameRemainTime;
    eng::Ref<eng::Text> TxtInGameRemainFloor;
    std::vector<eng::Ref<VexorTweenScale>> DctScaleInGameRank;
    eng::Ref<eng::GameObject> GoInGameFreezeBuffIcon, GoInGameLimitTimeBuffIcon, GoInGameCoinBuffIcon;
    eng::Ref<eng::GameObject> GoIndicator;
    eng::Ref<eng::Transform> TransIndicator;
    eng::Ref<eng::GameObject> GoTitleUI, GoInGameUI, GoResultUI, GoSettingUI, GoExitAlertUI;
    // Beside the headline of the result: why a run failed, the floor reached and the best.
    eng::Ref<eng::Text> TxtResultReason;
    // A short line over every screen for a few seconds (an achievement, a link that cannot
    // be opened here), and its text.
    eng::Ref<eng::GameObject> GoToast;
    eng::Ref<eng::Text> TxtToast;

    // In-game HUD.
    void OnClickGameStart();
    void OnJumpUnit(int distance);
    void OnJumpPlayer();
    void OnGainGold();
    void OnDetectPlayerOnRace();
    void OnArrestedSheep(int remainSheepCnt);
    void EnableInGameBestRecord(bool enable);
    void SetChaserEnemyIcon(bool isFreeze);
    void SetSheepIcon(bool isFreeze);
    void EnableTouchTutorial(bool enable);
    bool IsEnableTouchTutorial() const;

    // Lobby.
    void OnLobbyEnter();
    void OnChangeStage();
    void OnChangeGold();
    void OnChangeBuff();
    void OnChangePlayer();
    void SetIndicator(bool onoff);
    void OnClickPrevPlayer();
    void OnClickNextPlayer();
    void OnClickBuyPlayer();
    void OnClickAdsPlayer();
    void OnClickUpgradeFreezeBuff();
    void OnClickUpgradeLimitTimeBuff();
    void OnClickUpgradeCoinBuff();
    void OnClickUpgradeRewardBuff();
    eBuffType PendingFreeBuff() const { return FreeBuffType; }

    // Settings, back key, exit alert, banner.
    void OnClickSetting();
    void OnClickCloseSetting();
    void OnClickFrameRate_30();
    void OnClickFrameRate_60();
    void OnClickMuteToggleBGM();
    void OnClickMuteToggleSFX();
    void OnClickGhostToggle();
    void OnClickBack();
    void OnClickExitAlertYes();
    void OnClickExitAlertNo();
    void OnClickBanner();
    // Shows the toast with this text for kToastSeconds of real time (a newer one replaces it).
    void ShowToast(const std::string& text);
    static constexpr float kToastSeconds = 2.5f;
    static constexpr const char* kNoStoreLinkText = "MORE GAMES is not available here";
    // The result's line for why a run ended.
    static const char* CauseText(eRunEndCause cause);

    // Result.
    void OnResultGame(bool isSuccess);
    void OnClickLobby();
    void RunGoldGainAnimation(int AdsMultipleValue);
    void OnClickRewardBtn();
    void OnClickAdsBonusRewardBtn();
    void OnClickSkipStage();
    bool IsLucky() const { return IsLuckyExtraReward; }
    // The stage reward after the reward buff, and with the lucky half when it was drawn.
    int RewardBase() const;
    int LuckyReward() const;

    // Shown on advert-priced offers while no advert can be shown.
    static constexpr const char* kNoAdsText = "NO ADS";

    // Shows exactly one of the five panels (lobby, in-game, result, settings, exit alert).
    enum class Panel { Title, InGame, Result, Setting, ExitAlert };
    void ShowPanel(Panel panel);

    // The outcome of the last result, for tools and tests: set by OnResultGame. lastSuccess
    // is the outcome the screen acted on (a GoldBonus stage always counts as cleared);
    // lastStage is the stage number just played.
    // The reward fields tell the last payout: the buff-applied base, whether the lucky box
    // opened, the multiplier taken and the gold paid; skipped: the last clear came from the
    // skip advert.
    struct ResultRecord {
        int count = 0;
        bool lastSuccess = false;
        int lastStage = 0;
        int rewardBase = 0;
        bool lucky = false;
        int multiplier = 0;
        int rewardPaid = 0;
        int payouts = 0;
        bool skipped = false;
    };
    const ResultRecord& LastResult() const { return lastResult_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void InstallDataHooks();
    void RefreshRemainTime();
    void TurnIndicator();
    void CountDownToast();
    void ShowRunLine(bool isSuccess);
    void MoveCoinPopupToPlayer(VexorTweenPosition* popup);
    void UpgradeBuff(eBuffType buff);
    void RefreshSettingMarks();
    void OnRewardCounted();
    void OnLuckyCounted();
    void StartOffer();
    void PayGain(int multiplier, int gain);
    void FinishPayout(int multiplier);
    void ClearCoinFlight();
    void PayPending();
    // Ends a reward show left before its end: its later steps do nothing.
    void StopRewardShow();
    bool AdsAvailable() const;

    bool IsLuckyExtraReward = false;
    eng::Ref<GoldGainFxManager> FxGoldMng;
    eBuffType FreeBuffType = eBuffType::None;
    ResultRecord lastResult_;
    bool skipping_ = false;
    int showGeneration_ = 0;
    // The remaining time last written and its text: the clock shows whole seconds, so most
    // frames would write the same text again.
    float toastLeft_ = 0.f;
    int shownRemainTime_ = 0;
    std::string shownRemainText_;
};
