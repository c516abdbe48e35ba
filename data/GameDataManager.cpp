/*
 * Keeps the player's settings and progress in the preference store and combines them with the
 * stage, character and buff tables to answer what applies right now. Progress values are read from
 * the store on each call rather than held in members, while the table rows are copied once into
 * lists by LoadTables. Awake has to fill those lists before anything asks about ownership, levels
 * or prices, since a lookup in an empty list yields null and the caller's fallback value. Changes
 * that other layers must hear about go out through DataHooks. A stage clear and its reward are
 * stored first and paid later, so the debt survives a run that ends in between.
 */
#include "data/GameDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "data/GameDataHooks.h"
#include "data/TableBuffManager.h"
#include "data/TableCharacterManager.h"
#include "data/TableStageManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

using Vexor53::TableBuff;
using Vexor53::TableCharacter;
using Vexor53::TableStage;

namespace {

constexpr int kDefaultFrameRate = 60;
// Gold per coin when the buff table has no row for the level that applies.
constexpr int kCoinPerGoldWithoutRow = 100;
// Past the final stage the game cycles through this many stages before it.
constexpr int kStageCycle = 9;

// Callers add or subtract in long long and narrow here, so a sum past the int range sticks at the
// limit instead of wrapping to the other sign.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// floor() of a 32-bit product, saturated to the int range (a NaN product counts as 0).
int FloorToInt(float value) {
    if (std::isnan(value)) return 0;
    // The bounds are written as powers of two because a float cannot hold 2147483647 exactly. The
    // upper test uses >= since 2147483648 is already one too many, the lower one uses < since
    // -2147483648 still fits. Converting an out-of-range float to int would be undefined
    // behaviour, so both tests come before the cast.
    const float floored = std::floor(value);
    if (floored >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (floored < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(floored);
}

// Position counts from 0 and is wide, so a caller can subtract 1 from any int first. The result
// points into the list and is invalid once LoadTables assigns that list again.
template <class Row>
const Row* RowAt(const std::vector<Row>& list, long long position) {
    if (position < 0 || position >= static_cast<long long>(list.size())) return nullptr;
    return &list[static_cast<size_t>(position)];
}

}  // namespace

eng::PreferenceStore& GameDataManager::Prefs() const { return world().prefs(); }

void GameDataManager::Awake() {
    // The base class goes first, then the tables: HasCharacter and GetCharacterDataCount below
    // both read TableCharacterList.
    MonoSingletonDontDestory::Awake();
    LoadTables();
    // A stored choice that is no longer owned is replaced by the highest-numbered character
    // HasCharacter accepts. When none is accepted, or the list is empty because loading failed,
    // the stored number stays as it is.
    if (!HasCharacter(CurrCharacter())) {
        for (int c = GetCharacterDataCount(); c >= 1; --c) {
            if (HasCharacter(c)) {
                SetCurrCharacter(c);
                break;
            }
        }
    }
    world().application().setTargetFrameRate(FrameRate());
    // The last run ended during a reward show: its clear is stored, so is the reward.
    if (const int owed = PayRewardOwed(); owed > 0)
        eng::Log::Info("GameDataManager: paid the reward of " + std::to_string(owed) +
                       " gold that the last run ended before paying");
}

void GameDataManager::OnApplicationQuit() {
    // Settles the debt on a regular exit, so the next Awake finds nothing owed. Awake covers the
    // runs that end without reaching this call.
    PayRewardOwed();
    MonoSingletonDontDestory::OnApplicationQuit();
}

void GameDataManager::LoadTables() {
    auto* stageManager = Vexor53::TableStageManager::Instance();
    auto* characterManager = Vexor53::TableCharacterManager::Instance();
    auto* buffManager = Vexor53::TableBuffManager::Instance();
    if (!stageManager || !characterManager || !buffManager) {
        eng::Log::Error("GameDataManager: the table managers are closed; no table is loaded");
        return;
    }
    // A duplicate key stops the loading where it is found, leaving the tables after it
    // unloaded. It is logged here instead of escaping, since an exception out of a
    // creation hook would end the program.
    try {
        // For each table, an asset set on this manager takes the place of the shipped one.
        stageManager->Initialization((AssetStage ? *AssetStage : Vexor53::ShippedTableStageAsset()).GetDataArray());
        characterManager->Initialization(
            (AssetCharacter ? *AssetCharacter : Vexor53::ShippedTableCharacterAsset()).GetDataArray());
        buffManager->Initialization((AssetBuff ? *AssetBuff : Vexor53::ShippedTableBuffAsset()).GetDataArray());
    } catch (const std::exception& e) {
        eng::Log::Error(e.what());
        return;
    }
    // The lists are copied only after all three tables have loaded. A failure in the last one
    // therefore leaves all three lists as they were, although the first two managers already hold
    // new rows.
    TableStageList = *stageManager->GetAllObjects();
    TableCharacterList = *characterManager->GetAllObjects();
    TableBuffList = *buffManager->GetAllObjects();
}

bool GameDataManager::IsBgmMute() const { return Prefs().GetInt(PfKeyBgmMute, 0) == 1; }

// The hook runs before the value is stored, so it must use its argument: reading IsBgmMute() from
// inside it would still give the old setting. SetIsSfxMute has the same order.
void GameDataManager::SetIsBgmMute(bool isMute) {
    if (DataHooks().setBgmMute) DataHooks().setBgmMute(isMute);
    Prefs().SetInt(PfKeyBgmMute, isMute ? 1 : 0);
}

bool GameDataManager::IsSfxMute() const { return Prefs().GetInt(PfKeySfxMute, 0) == 1; }

void GameDataManager::SetIsSfxMute(bool isMute) {
    if (DataHooks().setSfxMute) DataHooks().setSfxMute(isMute);
    Prefs().SetInt(PfKeySfxMute, isMute ? 1 : 0);
}

// Unlike the mute flags, this one is on until the player turns it off, and any stored value other
// than 0 counts as on.
bool GameDataManager::IsGhostOn() const { return Prefs().GetInt(PfKeyGhost, 1) != 0; }

void GameDataManager::SetGhostOn(bool on) { Prefs().SetInt(PfKeyGhost, on ? 1 : 0); }

int GameDataManager::FrameRate() const { return Prefs().GetInt(pfKeyFrameRate, kDefaultFrameRate); }

void GameDataManager::SetFrameRate(int frameRate) {
    // Takes effect at once; the stored value is what Awake applies on the next start.
    world().application().setTargetFrameRate(frameRate);
    Prefs().SetInt(pfKeyFrameRate, frameRate);
}

int GameDataManager::Stage() const { return Prefs().GetInt(pfKeyStage, 1); }

void GameDataManager::SetStage(int stage) { Prefs().SetInt(pfKeyStage, stage < 2 ? 1 : stage); }

int GameDataManager::Gold() const { return Prefs().GetInt(pfKeyGold, 0); }

void GameDataManager::SetGold(int gold) {
    // Stored before the hook runs, so a listener that calls Gold() sees the new amount. Negative
    // amounts become 0.
    Prefs().SetInt(pfKeyGold, std::max(0, gold));
    if (DataHooks().onChangeGold) DataHooks().onChangeGold();
}

int GameDataManager::BestScore() const { return Prefs().GetInt(pfKeyBest, 0); }

// The record only rises: with 80 stored, a score of 50 leaves 80.
void GameDataManager::SetBestScore(int score) { Prefs().SetInt(pfKeyBest, std::max(BestScore(), score)); }

int GameDataManager::CurrCharacter() const { return Prefs().GetInt(pfKeyCharacter, 1); }

void GameDataManager::SetCurrCharacter(int characterIdx) { Prefs().SetInt(pfKeyCharacter, characterIdx); }

int GameDataManager::StageFailCount() const { return Prefs().GetInt(pfKeyStageFailCnt, 0); }

void GameDataManager::SetStageFailCount(int count) { Prefs().SetInt(pfKeyStageFailCnt, std::max(0, count)); }

int GameDataManager::RewardOwed() const { return std::max(0, Prefs().GetInt(pfKeyRewardOwed, 0)); }

// Stage 7 cleared with a reward of 120 stores stage 8, no failures and 120 owed. Keep the three in
// one SetInts call: with separate writes, a run ending between them could keep the new stage but
// lose the reward. At the largest int the stage number stays put instead of overflowing.
void GameDataManager::StoreClear(int rewardOwed) {
    const int next = Stage() >= std::numeric_limits<int>::max() ? Stage() : Stage() + 1;
    Prefs().SetInts({{pfKeyStage, next < 2 ? 1 : next}, {pfKeyStageFailCnt, 0}, {pfKeyRewardOwed, std::max(0, rewardOwed)}});
}

void GameDataManager::SetRewardOwed(int rewardOwed) { Prefs().SetInt(pfKeyRewardOwed, std::max(0, rewardOwed)); }

// With 500 gold and 120 owed this stores 620 and 0 and returns 120; a second call finds no debt
// and returns 0.
int GameDataManager::PayRewardOwed() {
    const int owed = RewardOwed();
    if (owed <= 0) return 0;
    const long long sum = static_cast<long long>(Gold()) + owed;
    // Gold and debt are written together instead of through SetGold, because a run ending between
    // two writes could pay twice or not at all. That is why the gold hook has to be called here as
    // well.
    Prefs().SetInts({{pfKeyGold, ClampToInt(std::max(0LL, sum))}, {pfKeyRewardOwed, 0}});
    if (DataHooks().onChangeGold) DataHooks().onChangeGold();
    return owed;
}

// The current character's number ends the key, so each character has its own levels and switching
// character switches all four. BuffLevel and SetBuffLevel build the same text, and the forms must
// stay identical or stored levels are no longer found.
std::string GameDataManager::pfKeyFreezeBuffLevel() const { return kFreezeLevelKeyPrefix + std::to_string(CurrCharacter()); }
std::string GameDataManager::pfKeyLimitTimeBuffLevel() const {
    return kLimitTimeLevelKeyPrefix + std::to_string(CurrCharacter());
}
std::string GameDataManager::pfKeyCoinBuffLevel() const { return kCoinLevelKeyPrefix + std::to_string(CurrCharacter()); }
std::string GameDataManager::pfKeyRewardBuffLevel() const { return kRewardLevelKeyPrefix + std::to_string(CurrCharacter()); }

// Buff levels are read on every coin; the key is built on the stack so the read never
// reaches the heap.
int GameDataManager::BuffLevel(const char* keyPrefix) const {
    char key[64];
    const int n = std::snprintf(key, sizeof key, "%s%d", keyPrefix, CurrCharacter());
    // snprintf returns the length the whole key needs, so 64 or more means it was cut short. A cut
    // key would name a different entry, hence the fallback to a heap string. A level never stored
    // reads as 1.
    if (n < 0 || static_cast<size_t>(n) >= sizeof key) return Prefs().GetInt(keyPrefix + std::to_string(CurrCharacter()), 1);
    return Prefs().GetInt(std::string_view(key, static_cast<size_t>(n)), 1);
}

// Levels are held between 1 and the table's final level: with a final level of 10, 0 is stored as
// 1 and 12 as 10. With an empty buff table the final level is 0, so any positive level is stored
// as 0.
void GameDataManager::SetBuffLevel(const char* keyPrefix, int level) {
    const int final = FinalBuffLevel();
    const int stored = level <= 0 ? 1 : level > final ? final : level;
    Prefs().SetInt(keyPrefix + std::to_string(CurrCharacter()), stored);
}

int GameDataManager::FreezeBuffLevel() const { return BuffLevel(kFreezeLevelKeyPrefix); }
void GameDataManager::SetFreezeBuffLevel(int level) { SetBuffLevel(kFreezeLevelKeyPrefix, level); }
int GameDataManager::LimitTimeBuffLevel() const { return BuffLevel(kLimitTimeLevelKeyPrefix); }
void GameDataManager::SetLimitTimeBuffLevel(int level) { SetBuffLevel(kLimitTimeLevelKeyPrefix, level); }
int GameDataManager::CoinBuffLevel() const { return BuffLevel(kCoinLevelKeyPrefix); }
void GameDataManager::SetCoinBuffLevel(int level) { SetBuffLevel(kCoinLevelKeyPrefix, level); }
int GameDataManager::RewardBuffLevel() const { return BuffLevel(kRewardLevelKeyPrefix); }
void GameDataManager::SetRewardBuffLevel(int level) { SetBuffLevel(kRewardLevelKeyPrefix, level); }

// This is the number of rows, not a stage number read from them. GetStageData finds rows by
// position, so the rows must be in stage order starting at 1.
int GameDataManager::FinalStage() const { return static_cast<int>(TableStageList.size()); }

// The buff table always has row 0 when it is valid; an empty one counts as final level 0.
int GameDataManager::FinalBuffLevel() const { return TableBuffList.empty() ? 0 : TableBuffList.back().BUFF_INDEX; }

// The comparison is >= because a stored level can lie above the final one when the table has
// become shorter.
bool GameDataManager::IsMaxFreezeBuffLevel() const { return FreezeBuffLevel() >= FinalBuffLevel(); }
bool GameDataManager::IsMaxLimitTimeBuffLevel() const { return LimitTimeBuffLevel() >= FinalBuffLevel(); }
bool GameDataManager::IsMaxCoinBuffLevel() const { return CoinBuffLevel() >= FinalBuffLevel(); }
bool GameDataManager::IsMaxRewardBuffLevel() const { return RewardBuffLevel() >= FinalBuffLevel(); }

const TableStage* GameDataManager::GetStageData(int stage) const {
    const int final = FinalStage();
    long long s = stage;
    // With 30 stages, stage 31 gives 31 % 9 + 30 - 9 = 25 and stage 36 gives 21, so play repeats
    // stages 21 to 29. With nine stages or fewer the result can be 0 or less, for which RowAt
    // returns null.
    if (s > final) s = s % kStageCycle + final - kStageCycle;
    return RowAt(TableStageList, s - 1);
}

const TableStage* GameDataManager::GetCurrStageData() const { return GetStageData(Stage()); }

eStageMode GameDataManager::GetCurrStageMode() const {
    const TableStage* stage = GetStageData(Stage());
    return stage ? static_cast<eStageMode>(stage->STAGE_MODE) : eStageMode::None;
}

// The level is the position itself, with no 1 subtracted as for stages and characters: row 0 holds
// the values that apply without a buff.
const TableBuff* GameDataManager::BuffRow(long long level) const { return RowAt(TableBuffList, level); }

// A character that lacks the buff gets level 0 whatever level is stored for it, so the callers
// below read row 0 instead of needing a case of their own.
int GameDataManager::AppliedBuffLevel(eBuffType buff, const char* keyPrefix) const {
    return HasBuffFromCharacter(buff, CurrCharacter()) ? BuffLevel(keyPrefix) : 0;
}

float GameDataManager::GetBuffAppliedFreezeTime() const {
    const TableBuff* row = BuffRow(AppliedBuffLevel(eBuffType::Freeze, kFreezeLevelKeyPrefix));
    return row ? row->FREEZE_TIME : 0.f;
}

int GameDataManager::GetBuffAppliedLimitTime(int stageLimitTime) const {
    const TableBuff* row = BuffRow(AppliedBuffLevel(eBuffType::LimitTime, kLimitTimeLevelKeyPrefix));
    // The percent column is used as a plain factor: 1.25 on a limit of 50 gives 62.5, floored to
    // 62. Without a row the limit passes through unchanged. GetBuffAppliedRewardGold works the
    // same way.
    return row ? FloorToInt(row->LIMIT_TIME_PERCENT * static_cast<float>(stageLimitTime)) : stageLimitTime;
}

int GameDataManager::GetBuffAppliedCoinPerGold() const {
    const TableBuff* row = BuffRow(AppliedBuffLevel(eBuffType::Coin, kCoinLevelKeyPrefix));
    return row ? row->COIN_PER_GOLD : kCoinPerGoldWithoutRow;
}

int GameDataManager::GetBuffAppliedRewardGold(int rewardGold) const {
    const TableBuff* row = BuffRow(AppliedBuffLevel(eBuffType::Reward, kRewardLevelKeyPrefix));
    return row ? FloorToInt(row->REWARD_PERCENT * static_cast<float>(rewardGold)) : rewardGold;
}

// Price picks the column for one buff. The cost stands in the row of the level being bought, so
// going from 3 to 4 reads row 4. A result of 0 means there is nothing to buy, either at the
// maximum or without a next row, and must not be taken for a free upgrade.
template <class Price>
int GameDataManager::UpgradePrice(bool isMax, int currLevel, Price price) const {
    if (isMax) return 0;
    const TableBuff* next = BuffRow(static_cast<long long>(currLevel) + 1);
    return next ? price(*next) : 0;
}

int GameDataManager::GetFreezeBuffUpgradePrice(bool isMax, int currLevel) const {
    return UpgradePrice(isMax, currLevel, [](const TableBuff& b) { return b.FREEZE_BUFF_PRICE; });
}
int GameDataManager::GetLimitTimeBuffUpgradePrice(bool isMax, int currLevel) const {
    return UpgradePrice(isMax, currLevel, [](const TableBuff& b) { return b.LIMIT_TIME_BUFF_PRICE; });
}
int GameDataManager::GetCoinBuffUpgradePrice(bool isMax, int currLevel) const {
    return UpgradePrice(isMax, currLevel, [](const TableBuff& b) { return b.COIN_PER_GOLD_BUFF_PRICE; });
}
int GameDataManager::GetRewardBuffUpgradePrice(bool isMax, int currLevel) const {
    return UpgradePrice(isMax, currLevel, [](const TableBuff& b) { return b.REWARD_PERCENT_BUFF_PRICE; });
}

// The level is read once and used for both the maximum test and the price, so the two cannot
// disagree. The three overloads below do the same.
int GameDataManager::GetFreezeBuffUpgradePrice() const {
    const int level = FreezeBuffLevel();
    return GetFreezeBuffUpgradePrice(level >= FinalBuffLevel(), level);
}
int GameDataManager::GetLimitTimeBuffUpgradePrice() const {
    const int level = LimitTimeBuffLevel();
    return GetLimitTimeBuffUpgradePrice(level >= FinalBuffLevel(), level);
}
int GameDataManager::GetCoinBuffUpgradePrice() const {
    const int level = CoinBuffLevel();
    return GetCoinBuffUpgradePrice(level >= FinalBuffLevel(), level);
}
int GameDataManager::GetRewardBuffUpgradePrice() const {
    const int level = RewardBuffLevel();
    return GetRewardBuffUpgradePrice(level >= FinalBuffLevel(), level);
}

bool GameDataManager::HasBuffFromCurrCharacter(eBuffType buffType) const {
    return HasBuffFromCharacter(buffType, CurrCharacter());
}

// A character without a row (the table shrank under a stored choice) carries no buff.
bool GameDataManager::HasBuffFromCharacter(eBuffType buffType, int characterIdx) const {
    const TableCharacter* row = GetCharacterData(characterIdx);
    if (!row) return false;
    const int buff = static_cast<int>(buffType);
    return row->OWN_BUFF_1 == buff || row->OWN_BUFF_2 == buff || row->OWN_BUFF_3 == buff;
}

bool GameDataManager::HasCharacter(int characterIdx) const {
    const TableCharacter* row = GetCharacterData(characterIdx);
    // Free characters count as owned without an inventory entry, so a new player has them before
    // anything is stored.
    if (row && row->PRICE_TYPE == static_cast<int>(ePriceType::Free)) return true;
    if (!Prefs().HasKey(pfKeyCharacterInven)) return false;
    return Prefs().GetString(pfKeyCharacterInven).find(std::to_string(characterIdx)) != std::string::npos;
}

const TableCharacter* GameDataManager::GetCharacterData(int characterIdx) const {
    // Character numbers start at 1, list positions at 0. Widening before the subtraction keeps the
    // smallest int from overflowing.
    return RowAt(TableCharacterList, static_cast<long long>(characterIdx) - 1);
}

const TableCharacter* GameDataManager::GetCurrCharacterData() const { return GetCharacterData(CurrCharacter()); }

int GameDataManager::GetCharacterDataCount() const { return static_cast<int>(TableCharacterList.size()); }

int GameDataManager::GetAdsViewCountForCharacter(int characterIdx) const {
    return Prefs().GetInt(pfKeyCharacterAdsCnt + std::to_string(characterIdx), 0);
}

// For a character of the Ads price type, PRICE is the number of views needed. With a price of 3,
// the first two views store 1 and 2 and only refresh the player display; the third stores 3 and
// hands over to OnPurchaseCharacter, which calls the hooks itself. Other price types are ignored.
void GameDataManager::OnCompleteRewardedAdsForCharacterBuying(int characterIdx) {
    const TableCharacter* row = GetCharacterData(characterIdx);
    if (!row || row->PRICE_TYPE != static_cast<int>(ePriceType::Ads)) return;
    const std::string key = pfKeyCharacterAdsCnt + std::to_string(characterIdx);
    const int count = Prefs().HasKey(key) ? ClampToInt(static_cast<long long>(Prefs().GetInt(key, 0)) + 1) : 1;
    Prefs().SetInt(key, count);
    if (count < row->PRICE) {
        if (DataHooks().onChangePlayer) DataHooks().onChangePlayer();
    } else {
        OnPurchaseCharacter(characterIdx);
    }
}

// The success callback runs last, after the stored changes and the hooks; the early returns end
// without calling it.
void GameDataManager::OnPurchaseCharacter(int characterIdx, Method::FunctionVoid successCallback) {
    const TableCharacter* row = GetCharacterData(characterIdx);
    if (!row) return;
    const std::string index = std::to_string(characterIdx);
    const std::string inventory = Prefs().GetString(pfKeyCharacterInven, "");
    if (inventory.find(index) != std::string::npos) return;

    const GameDataHooks& hooks = DataHooks();
    if (hooks.playSound) {
        hooks.playSound(SoundType::PurchaseCharacter, 0.f);
        hooks.playSound(SoundType::VoiceThanks, 1.4f);
    }
    Prefs().SetString(pfKeyCharacterInven, inventory + index);
    // Only the Gold price type costs gold here. For an Ads character PRICE counts views, and
    // subtracting it would charge the player for them.
    if (row->PRICE_TYPE == static_cast<int>(ePriceType::Gold))
        SetGold(ClampToInt(static_cast<long long>(Gold()) - row->PRICE));
    // The hooks come after the inventory and gold writes, so listeners that read them back find
    // the purchase already stored.
    if (hooks.onChangeGold) hooks.onChangeGold();
    if (hooks.onChangePlayer) hooks.onChangePlayer();
    if (hooks.playPlayerHello) hooks.playPlayerHello();
    if (successCallback) successCallback();
}
