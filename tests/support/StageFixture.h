#pragma once
// A whole game scene in a headless world, for tests, bots and tools: build the scene for a
// stage and a seed, enter the lobby, press the start control, tap, step frames at a fixed
// rate and read the outcome.
//
//   StageFixture f({.stage = 4, .seed = 3});
//   f.PressStart();
//   f.TapRoad();                       // the first jump hides the tutorial and starts the clock
//   f.PlayPerfect(120.f);              // or drive taps yourself
//   EXPECT_TRUE(f.Outcome().isSuccess);
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/GameScene.h"
#include "data/GameEnums.h"
#include "data/SoundType.h"
#include "platform/World.h"
#include "platform/ads/ScriptedNetwork.h"
#include "stage/GameMainManager.h"

class PlayerUnit;
class RoadUnit;

class StageFixture {
public:
    struct Options {
        int stage = 1;
        uint64_t seed = 1;
        float dt = 1.f / 60.f;
        // 0 keeps the stored (default) character; otherwise it is stored as current and owned.
        int character = 0;
        // Further preferences to store before the managers are created.
        std::function<void(eng::PreferenceStore&)> prefs;
        GameSceneOptions scene;
        // The advert network; the scripted one fills every request unless told otherwise.
        std::optional<eng::ads::NetworkKind> ads = eng::ads::NetworkKind::Scripted;
        // Changes to the built scene before it starts.
        std::function<void(GameScene&)> beforeStart;
    };

    StageFixture() : StageFixture(Options{}) {}
    explicit StageFixture(Options options);
    ~StageFixture();
    StageFixture(const StageFixture&) = delete;
    StageFixture& operator=(const StageFixture&) = delete;

    eng::World& world() { return *world_; }
    GameScene& scene() { return scene_; }
    GameMainManager& main() { return *scene_.main; }
    PlayerUnit* player() const;
    eStageMode mode() const { return scene_.main->CurrStageMode(); }
    const Vexor53::TableStage& stage() const { return *scene_.main->CurrStageData(); }
    float dt() const { return dt_; }

    // The start control of the lobby (the in-game screen's start handler).
    void PressStart();
    // The result screen's continue control: back to the lobby, which builds the stored stage
    // anew (a clear has moved it on); with a stage number, that stage is stored first.
    void ReturnToLobby(int stage = 0);
    // One tap on the left or right half of the screen, then one frame.
    void Tap(bool right);
    // A tap on the side where the road continues from the player's floor, or on the other one.
    void TapRoad();
    void TapWrong();
    bool RoadIsRight() const;
    void Step(int frames = 1);
    void RunFor(float seconds);
    // Steps until pred() holds or maxSeconds have passed; returns whether it held.
    bool RunUntil(const std::function<bool()>& pred, float maxSeconds);

    bool Ended() const { return scene_.main->LastOutcome().resultCount > resultsAtStart_; }
    // How many results the screens have been handed since the scene was built.
    int ScreenResults() const;
    bool TutorialShown() const;
    const GameMainManager::Outcome& Outcome() const { return scene_.main->LastOutcome(); }

    // Plays the road side only, as fast as the jumps allow, until the run ends or the time
    // is up: waits out knock-backs and, in Electric stages, waits on a safe floor when the
    // next strike would catch the player on an electrified one. Returns whether it ended.
    bool PlayPerfect(float maxSeconds);
    // One frame of that play: a tap on the road side when the player can jump, else a plain
    // frame. Returns whether it tapped.
    bool PerfectFrame();
    // Plays the road side until the player stands on `floor` (or the run ends).
    bool PlayToFloor(int floor, float maxSeconds);

    // The audio source of a sound id, and how often it has been started.
    eng::AudioSource* Sound(SoundType type) const;
    int PlayCount(SoundType type) const;

    RoadUnit* Tile(int floor) const { return scene_.main->FindRoadUnit(floor); }

    // The scripted advert network, when the fixture uses it.
    eng::ads::ScriptedNetwork* Ads() const;
    // Steps until the rewarded advert has loaded; returns whether it did.
    bool WaitForRewardedAdvert(float maxSeconds = 5.f);

private:
    std::unique_ptr<eng::World> world_;
    GameScene scene_;
    float dt_;
    int resultsAtStart_ = 0;
};
