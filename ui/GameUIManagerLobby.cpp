/*
 * Turns lobby, settings and back-key clicks into changes on the game data, then redraws what the
 * change touched. A handler fetches the managers it needs at each click and gives up when one it
 * depends on is absent, so no pointer to them outlives a call. An upgrade is paid in gold on the
 * spot or granted later in the callback of a rewarded advert. FreeBuffType links the two ways: a
 * gold upgrade may set it, and the next click on that same buff then goes to an advert.
 */
#include "ui/GameUIManager.h"

#include <string>

#include "data/TableCharacter.h"
#include "platform/Log.h"
#include "platform/gameservices/Social.h"
#include "stage/PlayerUnit.h"
#include "ui/ScreenHelpers.h"

// The lobby's handlers: browsing and buying characters, buff upgrades, the settings panel,
// the back key and the exit alert, and the store banner.

using namespace screens;

// ---- lobby buttons --------------------------------------------------------------------

bool GameUIManager::AdsAvailable() const {
    // A missing helper counts as no advert, so callers need no test of their own for it.
    GameAdsHelper* ads = Ads();
    return ads && ads->IsAdsAvailable();
}

// Character numbers run from 1, so at 1 the click only makes its sound. The new number is stored
// before InitPlayer and OnChangePlayer run; in another order they would still find the old
// character in the data.
void GameUIManager::OnClickPrevPlayer() {
    PlaySound(SoundType::Click);
    GameDataManager* data = Data();
    if (!data || data->CurrCharacter() <= 1) return;
    data->SetCurrCharacter(data->CurrCharacter() - 1);
    if (GameMainManager* main = Main()) main->InitPlayer();
    OnChangePlayer();
}

// The count itself is the last valid number, since numbering starts at 1: with 5 characters the
// step from 4 to 5 is taken and 5 is the end.
void GameUIManager::OnClickNextPlayer() {
    PlaySound(SoundType::Click);
    GameDataManager* data = Data();
    if (!data || data->CurrCharacter() >= data->GetCharacterDataCount()) return;
    data->SetCurrCharacter(data->CurrCharacter() + 1);
    if (GameMainManager* main = Main()) main->InitPlayer();
    OnChangePlayer();
}

// One sound plays per click, LeakGold or Click, which is why Click waits until the price is
// checked. Gold equal to the price is enough. No gold is taken here; OnPurchaseCharacter is handed
// the whole purchase.
void GameUIManager::OnClickBuyPlayer() {
    GameDataManager* data = Data();
    const Vexor53::TableCharacter* row = data ? data->GetCurrCharacterData() : nullptr;
    if (!row) return;
    if (data->Gold() < row->PRICE) {
        PlaySound(SoundType::LeakGold);
        return;
    }
    PlaySound(SoundType::Click);
    data->OnPurchaseCharacter(data->CurrCharacter());
}

void GameUIManager::OnClickAdsPlayer() {
    PlaySound(SoundType::Click);
    GameAdsHelper* ads = Ads();
    if (!ads || !ads->IsAdsAvailable()) {
        eng::Log::Warning("lobby: no advert can be shown, so the character cannot be earned by adverts now");
        return;
    }
    // The callback asks for the data and the current character when it runs, not at the click, so
    // the advert counts for the character selected at that moment.
    ads->OnRewardedAd(GameAdsHelper::SameForEveryOutcome([] {
        if (GameDataManager* data = Data()) data->OnCompleteRewardedAdsForCharacterBuying(data->CurrCharacter());
    }));
}

namespace {
// Member pointers to one buff's level getter, level setter and price getter, which let UpgradeBuff
// serve the four buffs with one body. The braces in AccessOf fill them by position, so the order
// here and there must match.
struct BuffAccess {
    int (GameDataManager::*level)() const;
    void (GameDataManager::*setLevel)(int);
    int (GameDataManager::*price)() const;
};
// Reward is served by the default case, and so is None; pass a real buff, as the four click
// handlers do.
BuffAccess AccessOf(eBuffType buff) {
    switch (buff) {
        case eBuffType::Freeze:
            return {&GameDataManager::FreezeBuffLevel, &GameDataManager::SetFreezeBuffLevel,
                    &GameDataManager::GetFreezeBuffUpgradePrice};
        case eBuffType::LimitTime:
            return {&GameDataManager::LimitTimeBuffLevel, &GameDataManager::SetLimitTimeBuffLevel,
                    &GameDataManager::GetLimitTimeBuffUpgradePrice};
        case eBuffType::Coin:
            return {&GameDataManager::CoinBuffLevel, &GameDataManager::SetCoinBuffLevel,
                    &GameDataManager::GetCoinBuffUpgradePrice};
        default:
            return {&GameDataManager::RewardBuffLevel, &GameDataManager::SetRewardBuffLevel,
                    &GameDataManager::GetRewardBuffUpgradePrice};
    }
}
// Without a player unit the greeting is skipped and the upgrade still counts.
void PlayPlayerHello() {
    if (GameMainManager* main = Main())
        if (PlayerUnit* player = main->Player.get()) player->PlayHello();
}
}  // namespace

void GameUIManager::OnClickUpgradeFreezeBuff() { UpgradeBuff(eBuffType::Freeze); }
void GameUIManager::OnClickUpgradeLimitTimeBuff() { UpgradeBuff(eBuffType::LimitTime); }
void GameUIManager::OnClickUpgradeCoinBuff() { UpgradeBuff(eBuffType::Coin); }
void GameUIManager::OnClickUpgradeRewardBuff() { UpgradeBuff(eBuffType::Reward); }

// The checks run in a fixed order: an owned character, the level cap, the advert offer, then the
// gold. A buff at its cap therefore neither starts an advert nor costs anything, whatever
// FreeBuffType says.
void GameUIManager::UpgradeBuff(eBuffType buff) {
    GameDataManager* data = Data();
    if (!data || !data->HasCharacter(data->CurrCharacter())) return;
    const BuffAccess access = AccessOf(buff);
    const int level = (data->*access.level)();
    if (level >= data->FinalBuffLevel()) {
        PlaySound(SoundType::AlreadyMaxBuff);
        return;
    }
    // An offered buff goes to the advert even when the gold would now cover it, because this test
    // comes before the price.
    if (FreeBuffType == buff) {
        GameAdsHelper* ads = Ads();
        if (!ads) return;
        // The callback may run after this call has returned, so it holds a Ref it can test and
        // reads the level again instead of keeping the one read above.
        eng::Ref<GameUIManager> self(this);
        ads->OnRewardedAd(GameAdsHelper::SameForEveryOutcome([self, buff] {
            GameUIManager* ui = self.get();
            GameDataManager* d = Data();
            if (!ui || !d) return;
            // Cleared before OnChangeBuff, so a redraw that asks PendingFreeBuff no longer finds
            // the offer.
            ui->FreeBuffType = eBuffType::None;
            PlaySound(SoundType::UpgradeBuff);
            const BuffAccess a = AccessOf(buff);
            (d->*a.setLevel)((d->*a.level)() + 1);
            PlayPlayerHello();
            ui->OnChangeBuff();
        }));
        return;
    }
    // Read before the level rises, because the getter is asked again below for the following
    // level. With 250 gold and a price of 100, 150 is left; if the next price is 200 and an advert
    // is available, the buff becomes the offer.
    const int price = (data->*access.price)();
    if (data->Gold() < price) {
        PlaySound(SoundType::LeakGold);
        return;
    }
    PlaySound(SoundType::UpgradeBuff);
    (data->*access.setLevel)(level + 1);
    data->SetGold(data->Gold() - price);
    PlayPlayerHello();
    // The next level for an advert, when the gold no longer reaches it; only while an
    // advert can be shown.
    if (data->Gold() < (data->*access.price)() && AdsAvailable()) FreeBuffType = buff;
    // Both redraws wait until FreeBuffType is settled. It holds a single buff: a new offer
    // replaces one for another buff, while a purchase that makes no offer leaves the earlier one
    // standing.
    OnChangeGold();
    OnChangeBuff();
}

// ---- settings, back key, exit alert, banner ---------------------------------------------

void GameUIManager::RefreshSettingMarks() {
    // The sound marks mean "on", hence the inverted mute flags. A stored frame rate other than 30
    // or 60 lights neither mark.
    GameDataManager* data = Data();
    if (!data) return;
    SetActive(GoToggleFrame30, data->FrameRate() == 30);
    SetActive(GoToggleFrame60, data->FrameRate() == 60);
    SetActive(GoToggleBgm, !data->IsBgmMute());
    SetActive(GoToggleSfx, !data->IsSfxMute());
    SetActive(GoToggleGhost, data->IsGhostOn());
}

// The marks are set before the panel appears, so it opens with the stored settings.
void GameUIManager::OnClickSetting() {
    PlaySound(SoundType::Click);
    RefreshSettingMarks();
    SetActive(GoSettingUI, true);
}

void GameUIManager::OnClickCloseSetting() {
    PlaySound(SoundType::Click);
    SetActive(GoSettingUI, false);
    // An advert that ended while the panel was open left the game paused for it.
    GameAdsHelper* ads = Ads();
    // While a request is open the time scale is left alone, so closing the panel does not restart
    // the game under an advert.
    if (!ads || !ads->IsRequestOpen()) world().time().timeScale = 1.f;
}

void GameUIManager::OnClickFrameRate_30() {
    PlaySound(SoundType::Click);
    // The refresh that follows redraws both frame rate marks, so choosing one also clears the
    // other.
    if (GameDataManager* data = Data()) data->SetFrameRate(30);
    RefreshSettingMarks();
}

void GameUIManager::OnClickFrameRate_60() {
    PlaySound(SoundType::Click);
    if (GameDataManager* data = Data()) data->SetFrameRate(60);
    RefreshSettingMarks();
}

void GameUIManager::OnClickMuteToggleBGM() {
    PlaySound(SoundType::Click);
    GameDataManager* data = Data();
    if (!data) return;
    data->SetIsBgmMute(!data->IsBgmMute());
    // Read back from the data, so the mark shows what was stored.
    SetActive(GoToggleBgm, !data->IsBgmMute());
}

void GameUIManager::OnClickMuteToggleSFX() {
    PlaySound(SoundType::Click);
    GameDataManager* data = Data();
    if (!data) return;
    data->SetIsSfxMute(!data->IsSfxMute());
    SetActive(GoToggleSfx, !data->IsSfxMute());
}

void GameUIManager::OnClickGhostToggle() {
    PlaySound(SoundType::Click);
    GameDataManager* data = Data();
    if (!data) return;
    data->SetGhostOn(!data->IsGhostOn());
    SetActive(GoToggleGhost, data->IsGhostOn());
}

// Each press takes one step, from the topmost layer down. With the settings open, the first press
// closes them and the next one opens the exit alert. CloseUI is both the test and the action: when
// it returns true, the press is used up.
void GameUIManager::OnClickBack() {
    const eng::GameObject* alert = GoExitAlertUI.get();
    const eng::GameObject* setting = GoSettingUI.get();
    // The achievements and leaderboard screens lie over every panel: the key closes them
    // first, and never opens the exit alert under them.
    eng::ISocialPlatform* social = eng::Social::Active();
    GameAdsHelper* ads = Ads();
    if (social && social->CloseUI()) {
        PlaySound(SoundType::Click);
    } else if (ads && ads->IsRequestOpen()) {
        // An advert on screen answers only its own controls; no dialog opens under it.
        return;
    } else if (alert && alert->activeSelf()) {
        OnClickExitAlertNo();
    } else if (setting && setting->activeSelf()) {
        OnClickCloseSetting();
    } else if (GoExitAlertUI) {
        // A run in play blocks just the opening of the alert; the branches above still answer the
        // key.
        GameMainManager* main = Main();
        if (main && main->IsGamePlaying) return;
        PlaySound(SoundType::Click);
        SetActive(GoExitAlertUI, true);
    }
}

void GameUIManager::OnClickExitAlertNo() {
    PlaySound(SoundType::Click);
    SetActive(GoExitAlertUI, false);
}

void GameUIManager::OnClickExitAlertYes() {
    PlaySound(SoundType::Click);
    SetActive(GoExitAlertUI, false);
    world().application().Quit();
}

void GameUIManager::OnClickBanner() {
    PlaySound(SoundType::Click);
    GameAdsHelper* ads = Ads();
    // A missing helper or settings asset gives an empty link too, so the one test below covers
    // these cases.
    const std::string url = ads && ads->settings ? ads->settings->StoreURL() : std::string();
    if (url.empty()) {
        eng::Log::Error("banner: the settings asset gives no store link (SharedInfo.playStoreURL)");
        ShowToast(kNoStoreLinkText);
        return;
    }
    // A link that is refused or cannot be opened is logged by the application, once; the
    // player is told on screen, never left with a click that does nothing.
    if (!world().application().OpenURL(url)) ShowToast(kNoStoreLinkText);
}
