#pragma once
// The single owner of everything the player keeps between runs (gold, reached stage, fail
// streak, chosen and owned characters, advert counts, per-character buff levels, sound and
// frame-rate settings) and the door to the three game tables.
//
// Every value lives in the world's preference store under the keys below, which sit on
// players' devices and never change; nothing is cached. Reads of absent keys give the
// defaults; writes apply the rules of each setter.
#include <string>
#include <vector>

#include "data/GameEnums.h"
#include "data/TableAssets.h"
#include "library/Method.h"
#include "library/MonoSingletonDontDestory.h"

namespace eng {
class PreferenceStore;
}

class GameDataManager : public MonoSingletonDontDestory<GameDataManager> {
public:
    // Set in the scene before the object is created; when left empty the table built into
    // the program is used.
    const Vexor53::TableStageAsset* AssetStage = nullptr;
    const Vexor53::TableCharacterAsset* AssetCharacter = nullptr;
    const Vexor53::TableBuffAsset* AssetBuff = nullptr;

    // Settings. A mute flag reads true exactly when 1 is stored; setting one mutes or
    // unmutes the sound player first. Setting the frame rate applies it to the engine first.
    bool IsBgmMute() const;
    void SetIsBgmMute(bool isMute);
    bool IsSfxMute() const;
    void SetIsSfxMute(bool isMute);
    // Whether the window shows the best run of a cleared stage as a ghost beside the player.
    bool IsGhostOn() const;
    void SetGhostOn(bool on);
    int FrameRate() const;
    void SetFrameRate(int frameRate);

    // Progress. Stage values below 2 are stored as 1; gold and the fail count never go
    // below 0 (a gold write refreshes the gold texts); the best score only rises.
    int Stage() const;
    void SetStage(int stage);
    int Gold() const;
    void SetGold(int gold);
    int BestScore() const;
    void SetBestScore(int score);
    int CurrCharacter() const;
    void SetCurrCharacter(int characterIdx);
    int StageFailCount() const;
    void SetStageFailCount(int count);

    // The stage reward the result screen has promised and not paid yet. It is stored when it
    // becomes owed, together with the clear that earns it, so that a game ended during the
    // reward show (closed, killed, crashed) loses neither the clear nor the gold: a clean
    // quit pays it, and the next start pays what a crash left owed. Paying moves it into the
    // gold in the same commit, so it is never paid twice.
    int RewardOwed() const;
    // After a clear: the next stage, no fail streak, and the plain reward owed, in one commit.
    void StoreClear(int rewardOwed);
    // The owed amount grew during the show (the lucky box opened, an advert multiplied it).
    void SetRewardOwed(int rewardOwed);
    // Adds what is owed to the gold (refreshing the gold texts) and clears it; the gold paid.
    int PayRewardOwed();

    // Buff levels of the current character (default 1), clamped on write: 0 or less is
    // stored as 1, above FinalBuffLevel as FinalBuffLevel. The keys follow CurrCharacter.
    int FreezeBuffLevel() const;
    void SetFreezeBuffLevel(int level);
    int LimitTimeBuffLevel() const;
    void SetLimitTimeBuffLevel(int level);
    int CoinBuffLevel() const;
    void SetCoinBuffLevel(int level);
    int RewardBuffLevel() const;
    void SetRewardBuffLevel(int level);
    std::string pfKeyFreezeBuffLevel() const;
    std::string pfKeyLimitTimeBuffLevel() const;
    std::string pfKeyCoinBuffLevel() const;
    std::string pfKeyRewardBuffLevel() const;

    int FinalStage() const;      // number of stage rows
    int FinalBuffLevel() const;  // BUFF_INDEX of the last buff row
    bool IsMaxFreezeBuffLevel() const;
    bool IsMaxLimitTimeBuffLevel() const;
    bool IsMaxCoinBuffLevel() const;
    bool IsMaxRewardBuffLevel() const;

    // Stage n is row n - 1; past the final stage the nine stages before it repeat.
    const Vexor53::TableStage* GetStageData(int stage) const;
    const Vexor53::TableStage* GetCurrStageData() const;
    eStageMode GetCurrStageMode() const;

    // Buff effects for the current character: its level of a buff it carries, else row 0.
    float GetBuffAppliedFreezeTime() const;
    int GetBuffAppliedLimitTime(int stageLimitTime) const;
    int GetBuffAppliedCoinPerGold() const;
    int GetBuffAppliedRewardGold(int rewardGold) const;

    // Price of the next level (0 at the final level or without a next row).
    int GetFreezeBuffUpgradePrice() const;
    int GetLimitTimeBuffUpgradePrice() const;
    int GetCoinBuffUpgradePrice() const;
    int GetRewardBuffUpgradePrice() const;
    int GetFreezeBuffUpgradePrice(bool isMax, int currLevel) const;
    int GetLimitTimeBuffUpgradePrice(bool isMax, int currLevel) const;
    int GetCoinBuffUpgradePrice(bool isMax, int currLevel) const;
    int GetRewardBuffUpgradePrice(bool isMax, int currLevel) const;

    bool HasBuffFromCurrCharacter(eBuffType buffType) const;
    bool HasBuffFromCharacter(eBuffType buffType, int characterIdx) const;
    bool HasCharacter(int characterIdx) const;
    const Vexor53::TableCharacter* GetCharacterData(int characterIdx) const;
    const Vexor53::TableCharacter* GetCurrCharacterData() const;
    int GetCharacterDataCount() const;
    int GetAdsViewCountForCharacter(int characterIdx) const;

    // One rewarded advert watched towards an advert-priced character; the last one needed
    // grants it.
    void OnCompleteRewardedAdsForCharacterBuying(int characterIdx);
    // Grants the character (the caller has checked the price): records it as owned, takes
    // the gold of a gold-priced one, plays the purchase sounds, refreshes the screens and
    // greets with the player unit. Owning it already changes nothing.
    void OnPurchaseCharacter(int characterIdx, Method::FunctionVoid successCallback = nullptr);

protected:
    // Loads the three tables, makes an owned character current, applies the frame rate.
    void Awake() override;
    void OnApplicationQuit() override;

private:
    static constexpr const char* PfKeyBgmMute = "s22bgmmute";
    static constexpr const char* PfKeySfxMute = "s22sfxmute";
    static constexpr const char* PfKeyGhost = "s22ghost";
    static constexpr const char* pfKeyFrameRate = "s22framerate";
    static constexpr const char* pfKeyStage = "s22stage";
    static constexpr const char* pfKeyGold = "s22gold";
    static constexpr const char* pfKeyBest = "s22bestscore";
    static constexpr const char* pfKeyCharacter = "s22character";
    static constexpr const char* pfKeyCharacterInven = "s22characterInven";
    static constexpr const char* pfKeyCharacterAdsCnt = "s22characterAdsCnt";
    static constexpr const char* pfKeyStageFailCnt = "s22stagefailcnt";
    static constexpr const char* pfKeyRewardOwed = "s22rewardowed";
    // Followed by the character index in decimal.
    static constexpr const char* kFreezeLevelKeyPrefix = "s22freezelevel_char";
    static constexpr const char* kLimitTimeLevelKeyPrefix = "s22limittimelevel_char";
    static constexpr const char* kCoinLevelKeyPrefix = "s22coinlevel_char";
    static constexpr const char* kRewardLevelKeyPrefix = "s22rewardlevel_char";

    eng::PreferenceStore& Prefs() const;
    int BuffLevel(const char* keyPrefix) const;
    void SetBuffLevel(const char* keyPrefix, int level);
    // The level whose row applies to a buff: the stored one when the character carries it.
    int AppliedBuffLevel(eBuffType buff, const char* keyPrefix) const;
    const Vexor53::TableBuff* BuffRow(long long level) const;
    template <class Price>
    int UpgradePrice(bool isMax, int currLevel, Price price) const;
    void LoadTables();

    std::vector<Vexor53::TableStage> TableStageList;
    std::vector<Vexor53::TableCharacter> TableCharacterList;
    std::vector<Vexor53::TableBuff> TableBuffList;
};
