#pragma once
// A fair coin per tap, five taps a second whenever the player can jump.
#include <cstdint>

#include "app/bots/Bot.h"
#include "app/bots/BotRandom.h"

class RandomBot : public Bot {
public:
    static constexpr double kInterval = 0.2;

    explicit RandomBot(uint64_t seed) : random_(seed) {}
    std::optional<Tap> OnFrame(const GameView& view, float dt) override;

private:
    BotRandom random_;
    double clock_ = 0.0;
    double nextTap_ = 0.0;
};
