/*
 * Carries a stage reward from the end of its count to the player's gold. OnRewardCounted draws the
 * lucky chance, StartOffer puts up the buttons, and either button leads to RunGoldGainAnimation,
 * which records the gain as owed in the game data. PayGain and FinishPayout then play the coins
 * and the balance count, and PayPending settles the debt. The count and payout callbacks carry the
 * showGeneration_ they started with; StopRewardShow raises it, so late ones return, and pays what
 * is owed at once.
 */
#include "ui/GameUIManager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/TableStage.h"
#include "library/VexorTweenNumberText.h"
#include "platform/Log.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/ResourceManager.h"
#include "ui/GoldGainFxManager.h"
#include "ui/ScreenHelpers.h"
#include "ui/TweenLuckyBoxManager.h"
#include "ui/VexorTweenRoulette.h"

// The result screen's reward show after the count starts: the lucky box, the offer with
// the roulette, the two reward buttons, the payout with the coin flight, and the skip.
// Each step belongs to the show that started it; a show left early ignores its late steps.

using namespace screens;

// A GoldBonus stage, a missing stage row or missing data gives 0. The value is worked out again on
// each call, so it follows the current stage and is not a record of an earlier one.
int GameUIManager::RewardBase() const {
    GameMainManager* main = Main();
    GameDataManager* data = Data();
    const Vexor53::TableStage* stage = main ? main->CurrStageData() : nullptr;
    if (!stage || !data || main->CurrStageMode() == eStageMode::GoldBonus) return 0;
    return data->GetBuffAppliedRewardGold(stage->STAGE_REWARD);
}

// Depends on IsLuckyExtraReward, so the draw in OnRewardCounted must come before the first call
// that should include the lucky half.
int GameUIManager::LuckyReward() const {
    const int base = RewardBase();
    return IsLuckyExtraReward ? AddLuckyHalf(base) : base;
}

void GameUIManager::OnRewardCounted() {
    // Without a lucky box no number is drawn and the reward stays plain.
    IsLuckyExtraReward = TwLuckyBox && world().random().Value() <= GameConfig::LuckyExtraRewardChance;
    lastResult_.lucky = IsLuckyExtraReward;
    // Owed before the box opens, so a player who leaves during the animation is still paid the
    // lucky amount by StopRewardShow.
    if (GameDataManager* data = Data(); data && IsLuckyExtraReward) data->SetRewardOwed(LuckyReward());
    TweenLuckyBoxManager* box = TwLuckyBox.get();
    if (!IsLuckyExtraReward || !box) {
        StartOffer();
        return;
    }
    PlaySound(SoundType::LuckyBox, kLuckySoundDelay);
    eng::Ref<GameUIManager> self(this);
    // The number is copied at the start and compared when the box is done; a difference means that
    // the show was stopped meanwhile.
    box->Run([self, show = showGeneration_] {
        GameUIManager* ui = self.get();
        if (!ui || ui->showGeneration_ != show) return;
        // With no counter to animate, the offer starts at once; otherwise the show would wait for
        // a count that never ends.
        VexorTweenNumberText* counter = ui->DctResRewardGold.get();
        if (!counter) {
            ui->StartOffer();
            return;
        }
        const int base = ui->RewardBase();
        counter->TweenValueChange(base, AddLuckyHalf(base), kRewardCountDuration, 0.f, nullptr, [self, show] {
            if (GameUIManager* u = self.get(); u && u->showGeneration_ == show) u->OnLuckyCounted();
        }, true);
    });
}

void GameUIManager::OnLuckyCounted() { StartOffer(); }

// Shows the advert button at once and activates GoRewardBtn after kPlainRewardWait. When no advert
// is available, the advert button stays visible but cannot be pressed, its caption is kNoAdsText
// and the roulette is not started.
void GameUIManager::StartOffer() {
    SetObjectActive(ImgAdsRewardBtn, true);
    SetActive(GoRewardBtnParent, true);
    const bool ads = AdsAvailable();
    if (eng::Image* img = ImgAdsRewardBtn.get())
        if (auto* button = img->GetComponent<eng::Button>()) button->interactable = ads;
    if (!ads) {
        SetText(TxtAdsBonusRewardBtn, kNoAdsText);
    } else if (VexorTweenRoulette* roulette = DctRoulette.get()) {
        roulette->Duration = kRouletteSwing;
        roulette->gameObject()->SetActive(true);
        // Read once the dial is shown, which puts the needle at the swing's start: the
        // caption follows split changes only and would otherwise show the last result's
        // multiplier until the needle first crosses a border.
        const RouletteSplitInfo under = roulette->GetCurrRouletteSplit(false);
        if (eng::Image* img = ImgAdsRewardBtn.get()) img->color = under.SplitColor;
        // An empty split list has no multiple to announce, so the caption keeps its text.
        if (!roulette->SplitInfoList.empty()) SetText(TxtAdsBonusRewardBtn, "REWARD x" + std::to_string(under.MultipleValue));
        eng::Ref<GameUIManager> self(this);
        roulette->RunRoulette([self](int multiplier, eng::Color color) {
            GameUIManager* ui = self.get();
            if (!ui) return;
            if (eng::Text* caption = ui->TxtAdsBonusRewardBtn.get()) caption->text = "REWARD x" + std::to_string(multiplier);
            if (eng::Image* img = ui->ImgAdsRewardBtn.get()) img->color = color;
        });
    }
    eng::Ref<GameUIManager> self(this);
    // A move to the place where the transform already is changes nothing and serves as a timer.
    // Its id lets StopRewardShow cancel the wait, so the button does not appear after the show has
    // been left.
    eng::Move(transform(), transform()->position(), kPlainRewardWait).SetId(kPlainRewardWaitId).OnComplete([self] {
        if (GameUIManager* ui = self.get()) SetActive(ui->GoRewardBtn, true);
    });
}

void GameUIManager::OnClickRewardBtn() {
    PlaySound(SoundType::Click);
    SetActive(GoRewardBtnParent, false);
    SetObjectActive(DctRoulette, false);
    // The plain reward is the multiple 1, which is counted in no time.
    RunGoldGainAnimation(1);
}

void GameUIManager::OnClickAdsBonusRewardBtn() {
    PlaySound(SoundType::Click);
    SetActive(GoRewardBtnParent, false);
    int multiplier = 1;
    // Fixed at the click and kept by the callback, so the outcome does not depend on the needle
    // while the advert runs.
    if (VexorTweenRoulette* roulette = DctRoulette.get()) multiplier = roulette->GetCurrRouletteSplit(true).MultipleValue;
    GameAdsHelper* ads = Ads();
    // Asked again because the advert may have gone since the button was enabled; the plain reward
    // is then paid, whatever the needle showed.
    if (!ads || !ads->IsAdsAvailable()) {
        RunGoldGainAnimation(1);
        return;
    }
    eng::Ref<GameUIManager> self(this);
    ads->OnRewardedAd(GameAdsHelper::SameForEveryOutcome([self, multiplier] {
        if (GameUIManager* ui = self.get()) ui->RunGoldGainAnimation(multiplier);
    }));
}

// Counts from the lucky reward to its multiple, then hands over to PayGain: 150 times 3 counts up
// to 450 over kBonusCountDuration. The product is formed in 64 bits because an int would overflow
// before the clamp: 1,000,000,000 times 3 is cut to 2,147,483,647.
void GameUIManager::RunGoldGainAnimation(int AdsMultipleValue) {
    VexorTweenNumberText* counter = DctResRewardGold.get();
    if (!counter) return;
    const int lucky = LuckyReward();
    // A stage reward from an edited table times the roulette's multiple stays within gold's range.
    const int gain = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(lucky) * AdsMultipleValue, 0, INT32_MAX));
    lastResult_.multiplier = AdsMultipleValue;
    const float duration = AdsMultipleValue != 1 ? kBonusCountDuration : 0.f;
    // The full gain is owed before the count starts, so leaving midway costs the player nothing of
    // the multiple.
    if (GameDataManager* data = Data()) data->SetRewardOwed(gain);
    eng::Ref<GameUIManager> self(this);
    counter->TweenValueChange(lucky, gain, duration, 0.f, nullptr, [self, AdsMultipleValue, gain, show = showGeneration_] {
        if (GameUIManager* ui = self.get(); ui && ui->showGeneration_ == show) ui->PayGain(AdsMultipleValue, gain);
    }, true);
}

// Runs before PayGain creates a new effect, so coins of an earlier payout do not fly beside the
// new ones.
void GameUIManager::ClearCoinFlight() {
    if (GoldGainFxManager* fx = FxGoldMng.get()) world().Destroy(fx->gameObject());
    FxGoldMng.reset();
}

// Adds no gold itself: it hides the counter, prepares the coins and enlarges the balance, and the
// step after that starts the flight and the balance count. A missing prefab or effect component
// leaves FxGoldMng empty, and the payout goes on without coins.
void GameUIManager::PayGain(int multiplier, int gain) {
    SetObjectActive(DctResRewardGold, false);
    ClearCoinFlight();
    ResourceManager* res = ResourceManager::Instance();
    if (const eng::Prefab* prefab = res ? res->GoResFxResCoin : nullptr)
        if (eng::GameObject* go = world().Instantiate(prefab, GoResultUI ? GoResultUI->transform() : nullptr)) {
            FxGoldMng = go->GetComponent<GoldGainFxManager>();
            // The coins rise from the reward counter on the result screen (the effect's own
            // start lies in the road's world, far from the screens).
            if (VexorTweenNumberText* counter = DctResRewardGold.get()) go->transform()->setPosition(counter->transform()->position());
        }
    eng::Ref<GameUIManager> self(this);
    auto afterPunch = [self, multiplier, gain, show = showGeneration_] {
        GameUIManager* ui = self.get();
        if (!ui || ui->showGeneration_ != show) return;
        PlaySound(multiplier > 1 ? SoundType::CoinGain2 : SoundType::CoinGain1);
        if (GoldGainFxManager* fx = ui->FxGoldMng.get())
            if (eng::Transform* icon = ui->TransResultCurrGoldIcon.get()) fx->Run(icon->position());
        GameDataManager* data = Data();
        if (!data) return;
        // The debt is still unpaid here, so Gold() is the old balance: 200 with a gain of 450
        // counts from 200 to 650. Paying first would start the count too high.
        if (VexorTweenNumberText* balance = ui->DctResCurrGold.get()) {
            balance->TweenValueChange(data->Gold(), GameUtility::SaturatingAdd(data->Gold(), gain), kBalanceCountDuration, kBalanceCountDelay,
                                      nullptr, [self, multiplier, show] {
                                          if (GameUIManager* u = self.get(); u && u->showGeneration_ == show)
                                              u->FinishPayout(multiplier);
                                      }, true);
        } else {
            // Without a balance text there is no count to wait for, so the debt is settled now.
            ui->PayPending();
        }
    };
    eng::Transform* gold = TransResultCurrGold.get();
    // With nothing to scale, the next step is called directly; no tween would complete to call it.
    if (!gold) {
        afterPunch();
        return;
    }
    // An earlier punch under this id is killed and the scale put back to 1, so a show cut off at
    // 1.5 does not leave its size to the next. FinishPayout shrinks the balance under the same id.
    const int id = gold->GetInstanceID();
    world().tweens().Kill(id);
    gold->setLocalScale(glm::vec3(1.f));
    eng::ScaleTo(gold, 1.5f, 0.3f).SetEase(eng::Ease::OutQuad).SetId(id).OnComplete(afterPunch);
}

void GameUIManager::FinishPayout(int multiplier) {
    PlaySound(multiplier > 1 ? SoundType::CoinReward2 : SoundType::CoinReward1);
    if (eng::Transform* gold = TransResultCurrGold.get())
        eng::ScaleTo(gold, 1.f, 0.5f).SetEase(eng::Ease::InQuad).SetId(gold->GetInstanceID());
    SetActive(GoRetryBtn, true);
    PayPending();
}

// Reached from the end of a payout and from StopRewardShow, so it relies on PayRewardOwed giving
// nothing for a debt already settled. A result of 0 leaves the record as it was, and payouts
// counts real payments.
void GameUIManager::PayPending() {
    GameDataManager* data = Data();
    const int gain = data ? data->PayRewardOwed() : 0;
    if (gain <= 0) return;
    lastResult_.rewardPaid = gain;
    lastResult_.payouts += 1;
}

void GameUIManager::StopRewardShow() {
    // Raised before the kills, so a count or payout callback that still arrives fails its
    // comparison and cannot go on with the old show.
    ++showGeneration_;
    eng::TweenManager& tweens = world().tweens();
    tweens.Kill(kPlainRewardWaitId);
    if (VexorTweenNumberText* counter = DctResRewardGold.get()) tweens.Kill(counter->TweenKey());
    if (VexorTweenNumberText* balance = DctResCurrGold.get()) tweens.Kill(balance->TweenKey());
    // A show cut short still pays what it owes: the stage has already moved on.
    PayPending();
}

void GameUIManager::OnClickSkipStage() {
    PlaySound(SoundType::Click);
    GameAdsHelper* ads = Ads();
    if (!ads || !ads->IsAdsAvailable()) {
        eng::Log::Warning("result: no advert can be shown, so the stage cannot be skipped now");
        return;
    }
    // Hidden before the request, so a second click cannot ask for another advert.
    SetActive(GoSkipStageBtn, false);
    eng::Ref<GameUIManager> self(this);
    ads->OnRewardedAd(GameAdsHelper::SameForEveryOutcome([self] {
        GameUIManager* ui = self.get();
        if (!ui) return;
        // Set before OnResultGame, which can then tell this clear from one that was played.
        ui->skipping_ = true;
        ui->OnResultGame(true);
    }));
}
