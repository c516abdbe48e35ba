/*
 * Builds the game's scene in a world of its own and lets a caller play it frame by frame. The
 * constructor prepares the preferences and steps once into the lobby, PressStart takes the
 * baselines for gold and results, the press methods and Step move the run on, and View and Outcome
 * read it back. A run counts as ended when the result count exceeds resultsBefore_, so PressStart
 * must come before the steps whose end View should notice. Afterwards CollectReward works through
 * the result screen, and ContinueToLobby returns to the lobby and loads the rules again.
 */
#include "app/commands/HeadlessStage.h"

#include "app/ServicesScene.h"
#include "app/replay/ObservedState.h"
#include "data/ProfileRules.h"

#include "data/GameDataManager.h"
#include "data/TableAssets.h"
#include "data/TableStage.h"
#include "platform/PreferenceStore.h"
#include "platform/Presentation.h"
#include "platform/World.h"
#include "stage/EnemyUnit.h"
#include "stage/GameMainManager.h"
#include "stage/PlayerUnit.h"
#include "stage/RaceUnit.h"
#include "stage/SheepUnit.h"
#include "services/GameAdsHelper.h"
#include "ui/GameUIManager.h"

namespace {
// The result screen needs a few seconds of counting and waiting, and an advert a few more;
// a minute is well beyond both.
constexpr int kMaxRewardFrames = 60 * 60;

// The stored stage, as the progress store keeps it on the device.
constexpr const char* kStoredStageKey = "s22stage";

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

// Clicks a control of the screens as a tap on it would; false when it cannot be clicked.
bool Click(const eng::Ref<eng::GameObject>& go) {
    eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->Click();
}
// Asks without pressing, so that RewardStep can choose a control before it commits to a click. A
// missing object, or one without a button, counts as not clickable.
bool Clickable(const eng::Ref<eng::GameObject>& go) {
    const eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable && button->isActiveAndEnabled();
}
// A missing unit feeds a single false instead of three coordinates, so its absence still leaves a
// mark in the hash.
void AddPosition(StateHasher& h, const eng::Component* c) {
    if (!c) return h.Add(false);
    const glm::vec3 p = c->transform()->position();
    h.Add(p.x);
    h.Add(p.y);
    h.Add(p.z);
}
}  // namespace

HeadlessStage::HeadlessStage(const RunRequest& request, std::string* message) {
    world_ = std::make_unique<eng::World>(eng::WorldConfig{.seed = request.seed});
    ads_ = request.ads;
    eng::ads::Setup(*world_).overrideKind = request.ads.network;
    if (!request.profileDir.empty()) {
        const std::string path = eng::PreferenceStore::PathInProfileDir(request.profileDir);
        std::string opened;
        world_->setPrefs(eng::PreferenceStore::OpenFile(path, &opened));
        // Problems are gathered one per line, each led by the path of the profile, and the profile
        // is normalised before the stage is written into it.
        for (const std::string& problem : ProfileRules::Normalise(world_->prefs()))
            opened += (opened.empty() ? "" : "\n") + path + ": " + problem;
        // This assignment replaces whatever the caller's string held; the problem reported by the
        // services below is appended instead, so both survive.
        if (message) *message = opened;
    }
    // The stored stage is what lobby entry builds, so it must be in place before the
    // managers are created.
    if (request.stage > 0) world_->prefs().SetInt(kStoredStageKey, request.stage);
    // Runs after the stage is stored and before the scene is built, so a stage written here wins
    // over request.stage and is the one the lobby builds.
    if (request.prepareProfile) request.prepareProfile(world_->prefs());
    GameSceneOptions options;
    options.stageAsset = request.stageAsset;
    options.characterAsset = request.characterAsset;
    options.buffAsset = request.buffAsset;
    if (request.services) {
        std::string problem;
        SetUpServices(*world_,
                      ServiceSetup{.recordAnalytics = request.recordAnalytics,
                                   .desktopNotifications = request.desktopNotifications},
                      &problem);
        if (message && !problem.empty()) *message += (message->empty() ? "" : "\n") + problem;
        options.services = true;
    }
    // Turns on the scene's services option without going through SetUpServices, unlike the branch
    // above.
    if (request.stillServices) options.services = true;
    scene_ = BuildGameScene(*world_, options);
    world_->Step(kFrameDt);  // the scene starts: lobby entry
    // The view points back at this object to look up floors, so a view must not be used after the
    // stage is destroyed.
    view_.road = this;
    ReadRules();
}

HeadlessStage::~HeadlessStage() = default;

// Gives an empty string when nothing is waiting to be saved. Otherwise an actual write error takes
// precedence over the store's general reason.
std::string HeadlessStage::NotSavedReason() const {
    const eng::PreferenceStore& prefs = world_->prefs();
    if (prefs.UnsavedChanges() == 0) return {};
    return prefs.LastWriteError().empty() ? prefs.NotSavedReason() : prefs.LastWriteError();
}

// Starts from cleared rules, so a stage without a table row keeps the default values instead of
// those of the stage before. It also takes a new result baseline, which makes View stop reporting
// the previous run as ended, and copies the rules into the view that bots read.
void HeadlessStage::ReadRules() {
    GameMainManager& m = *scene_.main;
    resultsBefore_ = m.LastOutcome().resultCount;
    rules_ = {};
    rules_.stage = scene_.data ? scene_.data->Stage() : 0;
    rules_.mode = m.CurrStageMode();
    if (const Vexor53::TableStage* t = m.CurrStageData()) {
        rules_.theme = t->STAGE_THEME;
        rules_.goalFloor = t->GOAL_FLOOR;
        rules_.dropStartDelay = t->DROP_START_DELAY;
        rules_.dropInterval = t->DROP_INTERVAL;
        rules_.elecInterval = t->ELEC_INTERVAL_TIME;
        rules_.elecDistMin = t->ELEC_DIST_FLOOR_MIN;
        rules_.elecDistMax = t->ELEC_DIST_FLOOR_MAX;
        rules_.enemyJumpIntervalMin = t->ENEMY_JUMP_INTERVAL_MIN;
        rules_.enemyJumpIntervalMax = t->ENEMY_JUMP_INTERVAL_MAX;
        rules_.enemyCount = t->ENEMY_COUNT;
    }
    view_.rules = rules_;
}

int HeadlessStage::Gold() const { return scene_.data ? scene_.data->Gold() : 0; }

// Both baselines are taken before the press, so whatever the press sets off already counts towards
// this run. When the button cannot be clicked, its handler is called directly and the run starts
// all the same.
void HeadlessStage::PressStart() {
    goldAtStart_ = Gold();
    resultsBefore_ = scene_.main->LastOutcome().resultCount;
    GameUIManager* ui = scene_.ui.get();
    if (ui && !Click(ui->GoGameStartBtn)) ui->OnClickGameStart();
}

void HeadlessStage::Press(const Tap& tap) {
    eng::Input& input = world_->input();
    if (tap.via == Tap::Via::Pointer) {
        input.PressPointer(tap.position);
    } else if (tap.right) {
        input.PressRight();
    } else {
        input.PressLeft();
    }
}

void HeadlessStage::PressBack() { world_->input().PressBack(); }

void HeadlessStage::Step() { world_->Step(kFrameDt); }

const GameView& HeadlessStage::View() {
    GameMainManager& m = *scene_.main;
    GameView& v = view_;
    v.screenWidth = world_->input().screenWidth();
    v.screenHeight = world_->input().screenHeight();
    v.running = m.IsGamePlaying;
    // With a baseline of 2, the run is ended once the count reads 3. It stays ended until
    // PressStart or ReadRules takes a new baseline.
    v.ended = m.LastOutcome().resultCount > resultsBefore_;
    v.clockStarted = v.running && scene_.ui && !scene_.ui->IsEnableTouchTutorial();
    const PlayerUnit* p = m.Player.get();
    v.playerFloor = p ? p->CurrFloor : 0;
    // Without a player this reads as locked, so a bot is not told that it could move.
    v.playerLocked = !p || p->IsMoveLock || p->IsKnockback;
    v.playingTime = m.GamePlayingTime();
    v.limitTime = m.StageLimitTime;
    v.remainThunder = m.RemainThunderTime();
    v.deadlineFloor = m.DeadlineFloor;
    const EnemyUnit* enemy = m.Enemy.get();
    // A missing or inactive enemy is given as -1, which keeps it apart from an enemy on floor 0.
    v.enemyFloor = enemy && enemy->gameObject()->activeSelf() ? enemy->CurrFloor : -1;
    // The lists are refilled in the same view object on each call, so a reference from an earlier
    // call changes too. Empty entries and caught sheep are left out, so a position here need not
    // match the one in the manager's list.
    v.racerFloors.clear();
    for (const auto& r : m.RacerList)
        if (r) v.racerFloors.push_back(r->CurrFloor);
    v.freeSheepFloors.clear();
    for (const auto& s : m.SheepList)
        if (s && !s->IsArrested) v.freeSheepFloors.push_back(s->CurrFloor);
    v.sheepCaught = m.GetArrestedSheepCount();
    return v;
}

RunEnd HeadlessStage::Outcome() const {
    const GameMainManager& m = *scene_.main;
    RunEnd e;
    e.success = m.LastOutcome().isSuccess;
    e.sheepCaught = m.GetArrestedSheepCount();
    e.rank = m.CurrStageMode() == eStageMode::Race ? m.GetPlayerRankOnRace() : 0;
    // Gold moves during a run only by coins, each worth the same.
    const int perCoin = scene_.data ? scene_.data->GetBuffAppliedCoinPerGold() : 0;
    // Having started with 100 gold and holding 130 at 10 per coin gives (130 - 100) / 10 = 3
    // coins. A rate of 0 gives 0 instead of a division by zero. Read this before the reward is
    // collected, or gold paid on the result screen would be counted as coins.
    e.coins = perCoin > 0 ? (Gold() - goldAtStart_) / perCoin : 0;
    return e;
}

// Tests the screen before each step, so a screen that is already complete costs 0 frames. A return
// of 3600 means the cap was reached without the screen being seen complete.
int HeadlessStage::CollectReward() {
    RewardProgress progress;
    int frames = 0;
    while (frames < kMaxRewardFrames && !RewardStep(progress)) {
        Step();
        ++frames;
    }
    return frames;
}

// Makes at most one successful press per call and leaves stepping to the caller, who must advance
// the world between calls for the press to show an effect. Without a UI there is nothing to wait
// for, so it reports completion.
bool HeadlessStage::RewardStep(RewardProgress& p) {
    GameUIManager* ui = scene_.ui.get();
    if (!ui) return true;
    const bool advert = ads_.choice == AdsChoice::Advert;
    const GameAdsHelper* ads = scene_.ads.get();
    const bool advertOpen = ads && ads->IsRequestOpen();
    eng::Ref<eng::GameObject> advertButton;
    if (ui->ImgAdsRewardBtn) advertButton = ui->ImgAdsRewardBtn->gameObject();
    // The screen is complete once its continue control shows and no advert is up: at once
    // after a failure or a clear without reward, else at the end of the payout. A bot that
    // takes adverts first skips a failed stage. The plain reward button shows a few
    // seconds into the offer; the advert button at once.
    const bool skipOffered = advert && !p.skipAsked && Clickable(ui->GoSkipStageBtn);
    if (Shown(ui->GoRetryBtn) && !advertOpen && !skipOffered) return true;
    // The result count tells one result from the next. If it goes from 4 to 5 while the screen is
    // up, takenFor is still 4, so the reward of the new result can be taken as well.
    const int result = ui->LastResult().count;
    if (skipOffered) {
        // A click that fails leaves skipAsked false, so the skip is tried again on the next frame.
        p.skipAsked = Click(ui->GoSkipStageBtn);
    } else if (p.takenFor != result && Shown(ui->GoRewardBtnParent)) {
        // takenFor is set only by a click that worked, so a failed one is repeated next frame. The
        // plain button serves when no advert is wanted or the advert button is not clickable.
        if (advert && Clickable(advertButton)) {
            if (Click(advertButton)) p.takenFor = result;
        } else if (Shown(ui->GoRewardBtn) && Click(ui->GoRewardBtn)) {
            p.takenFor = result;
        }
    }
    return false;
}

RewardReport HeadlessStage::Reward() const {
    RewardReport r;
    const GameUIManager* ui = scene_.ui.get();
    if (!ui) return r;
    const GameUIManager::ResultRecord& last = ui->LastResult();
    r.base = last.rewardBase;
    r.lucky = last.lucky;
    r.multiplier = last.multiplier;
    r.paid = last.rewardPaid;
    r.skipped = last.skipped;
    return r;
}

// The step between the press and ReadRules lets the lobby come up, so that the rules read are
// those of the stage now in place.
void HeadlessStage::ContinueToLobby() {
    GameUIManager* ui = scene_.ui.get();
    if (ui && !Click(ui->GoRetryBtn)) ui->OnClickLobby();
    Step();
    ReadRules();
}

// Reports a jump for each floor from 1 upwards, in climbing order, rather than for the last one
// alone. A floor below 1 does nothing.
void HeadlessStage::ExtendRoadTo(int floor) {
    GameMainManager& m = *scene_.main;
    for (int f = 1; f <= floor; ++f) m.OnJumpUnit(f, false);
}

// Returns copies, which stay valid while the game goes on. Floors without data are skipped, so an
// index in the result need not equal the floor number.
std::vector<RoadFloorData> HeadlessStage::Floors() const {
    std::vector<RoadFloorData> out;
    const GameMainManager& m = *scene_.main;
    for (int f = 0; f <= m.LastRoadDataFloor; ++f)
        if (const RoadFloorData* d = m.FindRoadData(f)) out.push_back(*d);
    return out;
}

const RoadFloorData* HeadlessStage::FloorAt(int floor) const { return scene_.main->FindRoadData(floor); }

// Goes through View, which refreshes the shared view, and is therefore not const. Hashes are
// comparable only between builds that feed the same values in the same order.
uint64_t HeadlessStage::StateHash() {
    StateHasher h;
    AddObservedState(h, View(), Gold());
    // Where the units stand, to the last bit: a hop that lands elsewhere shows here first.
    const GameMainManager& m = *scene_.main;
    AddPosition(h, m.Player.get());
    AddPosition(h, m.Enemy.get());
    for (const auto& r : m.RacerList) AddPosition(h, r.get());
    for (const auto& s : m.SheepList) AddPosition(h, s.get());
    return h.value();
}

ReplayProgress HeadlessStage::Progress() const {
    ReplayProgress p;
    if (const GameDataManager* d = scene_.data.get()) {
        p.character = d->CurrCharacter();
        p.gold = d->Gold();
        p.freeze = d->FreezeBuffLevel();
        p.limitTime = d->LimitTimeBuffLevel();
        p.coin = d->CoinBuffLevel();
        p.reward = d->RewardBuffLevel();
    }
    return p;
}

// Covers the text of the built-in tables byte by byte, so even a change of spacing alters the
// hash, while assets passed in the request do not enter it. The cast through unsigned char keeps
// the number independent of the platform's char: byte 0xE9 is added as 233 and not as -23.
uint64_t HeadlessStage::TablesHash() const {
    StateHasher h;
    for (const char* name : {"TableStageAsset.json", "TableCharacterAsset.json", "TableBuffAsset.json"})
        for (char c : Vexor53::ShippedAssetText(name)) h.Add(static_cast<int>(static_cast<unsigned char>(c)));
    return h.value();
}

int ShippedStageCount() { return static_cast<int>(Vexor53::ShippedTableStageAsset().GetDataArray().size()); }

GameBackend StageBackend() {
    GameBackend b;
    b.make = [](const RunRequest& request, std::string* message) -> std::unique_ptr<HeadlessGame> {
        return std::make_unique<HeadlessStage>(request, message);
    };
    b.stageCount = ShippedStageCount;
    return b;
}
