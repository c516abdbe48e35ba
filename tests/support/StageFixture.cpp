/*
 * Drives a whole game scene frame by frame so that a test can play a stage and read its result.
 * The constructor stores the preferences, builds the scene from them and steps once; the taps,
 * waits and play loops then advance time through Step. A run counts as ended once the result count
 * rises above resultsAtStart_, so PressStart and ReturnToLobby take that baseline anew.
 */
#include "tests/support/StageFixture.h"

#include <cmath>

#include "data/GameDataManager.h"
#include "platform/tween/TweenManager.h"
#include "presentation/GameSoundManager.h"
#include "services/AdsManager.h"
#include "services/MediationController.h"
#include "stage/GameConfig.h"
#include "stage/PlayerUnit.h"
#include "ui/GameUIManager.h"

StageFixture::StageFixture(Options options) : dt_(options.dt) {
    world_ = std::make_unique<eng::World>(eng::WorldConfig{.seed = options.seed});
    eng::PreferenceStore& prefs = world_->prefs();
    prefs.SetInt("s22stage", options.stage);
    if (options.character > 0) {
        prefs.SetInt("s22character", options.character);
        prefs.SetString("s22characterInven", std::to_string(options.character));
    }
    // Runs after the stage and character are stored, so a test's own values win over both.
    if (options.prefs) options.prefs(prefs);
    eng::ads::Setup(*world_).overrideKind = options.ads;
    scene_ = BuildGameScene(*world_, options.scene);
    if (options.beforeStart) options.beforeStart(scene_);
    Step();  // the scene starts: lobby entry
    resultsAtStart_ = scene_.main->LastOutcome().resultCount;
}

StageFixture::~StageFixture() = default;

PlayerUnit* StageFixture::player() const { return scene_.main->Player.get(); }

void StageFixture::PressStart() {
    if (GameUIManager* ui = GameUIManager::Instance()) ui->OnClickGameStart();
    resultsAtStart_ = scene_.main->LastOutcome().resultCount;
}

void StageFixture::ReturnToLobby(int stage) {
    if (stage > 0)
        if (GameDataManager* data = GameDataManager::Instance()) data->SetStage(stage);
    if (GameUIManager* ui = GameUIManager::Instance()) ui->OnClickLobby();
    // Without a new baseline the last result would keep Ended() true, and PlayPerfect would return
    // without playing a frame.
    resultsAtStart_ = scene_.main->LastOutcome().resultCount;
}

void StageFixture::Tap(bool right) {
    eng::Input& input = world_->input();
    const float w = static_cast<float>(input.screenWidth());
    input.PressPointer({right ? w * 0.75f : w * 0.25f, static_cast<float>(input.screenHeight()) * 0.5f});
    Step();
}

// Also false when there is no player or no data for the floor; TapRoad then taps left and TapWrong
// right.
bool StageFixture::RoadIsRight() const {
    const PlayerUnit* p = player();
    const RoadFloorData* floor = p ? scene_.main->FindRoadData(p->CurrFloor) : nullptr;
    return floor && floor->NextRight == eRoadType::Road;
}

void StageFixture::TapRoad() { Tap(RoadIsRight()); }
void StageFixture::TapWrong() { Tap(!RoadIsRight()); }

void StageFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step(dt_);
}

void StageFixture::RunFor(float seconds) {
    // Rounded rather than cut off: 0.5 s at 60 frames a second is 30 steps even if the float
    // quotient falls just below 30.
    const int frames = static_cast<int>(std::lround(seconds / dt_));
    Step(frames);
}

bool StageFixture::RunUntil(const std::function<bool()>& pred, float maxSeconds) {
    const int frames = static_cast<int>(std::lround(maxSeconds / dt_));
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        Step();
    }
    // The last Step may have made the condition true, so it is looked at once more.
    return pred();
}

bool StageFixture::PerfectFrame() {
    PlayerUnit* p = player();
    GameMainManager& m = main();
    if (!p || !m.IsGamePlaying || p->IsMoveLock || world_->tweens().IsTweening(PlayerUnit::kTweenJump)) {
        Step();
        return false;
    }
    if (mode() == eStageMode::Electric) {
        const RoadFloorData* here = m.FindRoadData(p->CurrFloor);
        // Waiting makes sense on a safe floor; from an electrified one the play jumps on at once.
        if (here && !here->IsElecRoad) {
            // Floors to cross before the next safe one, and the time that takes.
            int run = 1;
            while (const RoadFloorData* next = m.FindRoadData(p->CurrFloor + run)) {
                if (!next->IsElecRoad) break;
                ++run;
            }
            // With the next two floors electrified and the third safe, run is 3. Were a jump to
            // take 0.11 s at 60 frames a second, it would count as 7 + 1 = 8 frames, so needed is
            // 3 * 8 + 4 = 28 frames, about 0.47 s.
            const float framesPerJump = std::ceil(GameConfig::JumpDuration / dt_) + 1.f;
            const float needed = static_cast<float>(run) * framesPerJump * dt_ + 4.f * dt_;
            if (m.RemainThunderTime() < needed) {
                Step();
                return false;
            }
        }
    }
    TapRoad();
    return true;
}

bool StageFixture::PlayPerfect(float maxSeconds) {
    const int frames = static_cast<int>(std::lround(maxSeconds / dt_));
    // PerfectFrame steps one frame whether it taps or waits, which makes the loop count a time
    // budget.
    for (int i = 0; i < frames && !Ended(); ++i) PerfectFrame();
    return Ended();
}

bool StageFixture::PlayToFloor(int floor, float maxSeconds) {
    const int frames = static_cast<int>(std::lround(maxSeconds / dt_));
    for (int i = 0; i < frames && !Ended(); ++i) {
        PlayerUnit* p = player();
        if (p && p->CurrFloor >= floor && !world_->tweens().IsTweening(PlayerUnit::kTweenJump)) return true;
        // CurrFloor can name the target while the jump is still running; plain frames let it
        // finish without starting another jump.
        if (p && p->CurrFloor >= floor) {
            Step();
            continue;
        }
        PerfectFrame();
    }
    PlayerUnit* p = player();
    // After a time-out or an ended run the floor alone decides, even in mid-jump.
    return p && p->CurrFloor >= floor;
}

int StageFixture::ScreenResults() const {
    GameUIManager* ui = scene_.ui.get();
    return ui ? ui->LastResult().count : 0;
}

bool StageFixture::TutorialShown() const {
    GameUIManager* ui = scene_.ui.get();
    return ui && ui->IsEnableTouchTutorial();
}

eng::AudioSource* StageFixture::Sound(SoundType type) const {
    GameSoundManager* sound = scene_.sound.get();
    return sound ? sound->GetAudioSourceByType(type) : nullptr;
}

int StageFixture::PlayCount(SoundType type) const {
    eng::AudioSource* source = Sound(type);
    return source ? source->playCount() : 0;
}

eng::ads::ScriptedNetwork* StageFixture::Ads() const {
    return dynamic_cast<eng::ads::ScriptedNetwork*>(eng::ads::InstalledSdk(*world_));
}

bool StageFixture::WaitForRewardedAdvert(float maxSeconds) {
    return RunUntil(
        [this] {
            const VexorLab::AdsManager* ads = VexorLab::AdsManager::Instance();
            const VexorLab::MediationController* c = ads ? ads->mediationController.get() : nullptr;
            const eng::ads::MediationSdk* sdk = c ? c->Sdk() : nullptr;
            return sdk && sdk->IsReady(eng::ads::AdKind::Rewarded, c->RewardedAdUnitId());
        },
        maxSeconds);
}
