#pragma once
// One stage of the game, run without a display: built as lobby entry builds it, started with
// the lobby's start control, stepped one fixed frame at a time, tapped through the engine's
// input, and read back for what a bot needs and for the result.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bots/Bot.h"
#include "app/bots/GameView.h"
#include "app/replay/Replay.h"
#include "platform/ads/MediationSdk.h"
#include "stage/RoadFloorData.h"

namespace eng {
class PreferenceStore;
}
namespace Vexor53 {
class TableStageAsset;
class TableCharacterAsset;
class TableBuffAsset;
}  // namespace Vexor53

// Which of the result screen's rewards a bot takes: the plain one, or the advert (and,
// after a failure, the skip advert).
enum class AdsChoice { Plain, Advert };

struct AdsPlan {
    AdsChoice choice = AdsChoice::Plain;
    // The network serving adverts; none: the settings asset's.
    std::optional<eng::ads::NetworkKind> network;
};

struct RunRequest {
    int stage = 0;           // 0: the profile's stored stage
    uint64_t seed = 1;       // the world's random seed
    std::string profileDir;  // empty: a fresh profile in memory
    bool services = false;   // analytics, game services and notifications, as a player's game has
    // The service objects without the world's back ends: nothing recorded, the clock at 0
    // and the player named "player" (pictures and tests that must not change by the day).
    bool stillServices = false;
    bool recordAnalytics = true;
    bool desktopNotifications = false;  // the desktop's notification service instead of the log
    AdsPlan ads;
    // Tables other than the ones built into the program (kept alive by the caller).
    const Vexor53::TableStageAsset* stageAsset = nullptr;
    const Vexor53::TableCharacterAsset* characterAsset = nullptr;
    const Vexor53::TableBuffAsset* buffAsset = nullptr;
    // Stores progress the player is taken to have made before this run (a character, buff
    // levels), called before the game's managers first read the profile.
    std::function<void(eng::PreferenceStore&)> prepareProfile;
};

// What the result screen paid, read once the reward is collected.
struct RewardReport {
    int base = 0;         // the buff-applied stage reward (0 after a failure)
    bool lucky = false;   // the lucky box opened
    int multiplier = 0;   // 1 for the plain reward; 0 when nothing was paid
    int paid = 0;
    bool skipped = false; // a failed stage was skipped by an advert
};

// How a run ended, read from the stage controller once the result is reached.
struct RunEnd {
    bool success = false;
    int sheepCaught = 0;
    int rank = 0;  // Race only
    int coins = 0;
};

class HeadlessGame {
public:
    static constexpr float kFrameDt = 1.f / 60.f;

    virtual ~HeadlessGame() = default;

    virtual const StageRules& Rules() const = 0;
    virtual int Gold() const = 0;
    // The lobby's start control.
    virtual void PressStart() = 0;
    // Queues a tap (pointer or arrow key) for the next frame.
    virtual void Press(const Tap& tap) = 0;
    // Queues a press of the back control (Escape, the pad's east button) for the next frame.
    virtual void PressBack() {}
    // One frame of kFrameDt.
    virtual void Step() = 0;
    // What is on screen now.
    virtual const GameView& View() = 0;
    // Valid once View().ended.
    virtual RunEnd Outcome() const = 0;
    // Takes the result screen's reward as the request's plan says, waits through any advert
    // and until it is paid (after a failure: nothing, or the skip advert and the clear's
    // reward); returns the frames that took.
    virtual int CollectReward() = 0;
    // Valid after CollectReward.
    virtual RewardReport Reward() const { return {}; }
    // The result screen's continue control: back to the lobby, which builds the next stage.
    virtual void ContinueToLobby() = 0;
    // Extends the road as the jumps towards `floor` would.
    virtual void ExtendRoadTo(int floor) = 0;
    // Every generated floor, by number.
    virtual std::vector<RoadFloorData> Floors() const = 0;
    // Why changes to the profile the game plays on were not saved; empty when they were (or
    // when it plays on a fresh profile in memory, as asked).
    virtual std::string NotSavedReason() const { return {}; }
    // A hash of what a player can observe now: a replay's checkpoint.
    virtual uint64_t StateHash();
    // The progress the run reads and a hash of the tables it is played on, as a replay keeps them.
    virtual ReplayProgress Progress() const { return {}; }
    virtual uint64_t TablesHash() const { return 0; }
};

// Where headless games come from: the real one, or a stand-in in tests.
struct GameBackend {
    // Builds the stage; problems with the profile are explained in *message.
    std::function<std::unique_ptr<HeadlessGame>(const RunRequest&, std::string* message)> make;
    // Rows of the shipped stage table; stage numbers past it wrap as the game wraps them.
    std::function<int()> stageCount;
};
