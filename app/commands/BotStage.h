#pragma once
// A stage built in memory and played by a perfect bot from its start: what the benchmarks
// and the browser build's frame measurement stand on, so each times the same play.
#include <memory>

#include "app/bots/Bot.h"
#include "app/commands/HeadlessStage.h"

class BotStage {
public:
    // Builds the stage in a fresh in-memory profile and presses start.
    explicit BotStage(int stage);
    // The bot's press for this frame, if it makes one.
    void Press();
    // One frame of play: the bot's press and the step. An ended run stands still, so a
    // result screen can be held; false then.
    bool Play();
    // Past a run's end: takes the reward, goes back to the lobby and starts the next stage
    // with a fresh bot.
    void PlayNext();

    HeadlessStage& game() { return *game_; }

private:
    std::unique_ptr<HeadlessStage> game_;
    std::unique_ptr<Bot> bot_;
};
