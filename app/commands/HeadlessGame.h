#pragma once
// One stage of the game, run without a display: built as lobby entry builds it, started with
// the lobby's start control, stepped one fixed frame at a time, tapped through the engine's
// input, and read back for what a bot needs and for the result.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bots/Bot.h"
#include "app/bots/GameView.h"
#include "stage/RoadFloorData.h"

struct RunRequest {
    int stage = 0;           // 0: the profile's stored stage
    uint64_t seed = 1;       // the world's random seed
    std::string profileDir;  // empty: a fresh profile in memory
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
    // One frame of kFrameDt.
    virtual void Step() = 0;
    // What is on screen now.
    virtual const GameView& View() = 0;
    // Valid once View().ended.
    virtual RunEnd Outcome() const = 0;
    // Takes the result screen's plain reward and waits until it is paid (nothing to take
    // after a failure); returns the frames that took.
    virtual int CollectReward() = 0;
    // The result screen's continue control: back to the lobby, which builds the next stage.
    virtual void ContinueToLobby() = 0;
    // Extends the road as the jumps towards `floor` would.
    virtual void ExtendRoadTo(int floor) = 0;
    // Every generated floor, by number.
    virtual std::vector<RoadFloorData> Floors() const = 0;
    // Why changes to the profile the game plays on were not saved; empty when they were (or
    // when it plays on a fresh profile in memory, as asked).
    virtual std::string NotSavedReason() const { return {}; }
};

// Where headless games come from: the real one, or a stand-in in tests.
struct GameBackend {
    // Builds the stage; problems with the profile are explained in *message.
    std::function<std::unique_ptr<HeadlessGame>(const RunRequest&, std::string* message)> make;
    // Rows of the shipped stage table; stage numbers past it wrap as the game wraps them.
    std::function<int()> stageCount;
};
