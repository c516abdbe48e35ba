#pragma once
// A bot plays through the engine's input exactly as a person would: once per frame it looks
// at what is on screen and may tap the left or right half of the screen or press an arrow
// key. Its randomness comes from its own generator, seeded from the run's seed, never from
// the world's random source (which would change the road) nor from the clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "app/bots/GameView.h"

struct Tap {
    enum class Via { Pointer, ArrowKey };
    bool right = false;
    Via via = Via::Pointer;
    glm::vec2 position{0.f};  // screen pixels, for a pointer tap
};

class Bot {
public:
    virtual ~Bot() = default;
    // Called before each frame with the frame's length; a tap returned is made in that frame.
    virtual std::optional<Tap> OnFrame(const GameView& view, float dt) = 0;
};

enum class BotKind { Perfect, Human, Random };

std::optional<BotKind> ParseBotKind(std::string_view name);
const char* BotKindName(BotKind kind);
// "perfect|human|random", for help texts and error messages.
std::string BotKindChoices();

// A bot of the kind, its draws seeded from the run's seed.
std::unique_ptr<Bot> MakeBot(BotKind kind, uint64_t runSeed);

// A pointer tap in the middle of the chosen half of the screen.
Tap TapHalf(const GameView& view, bool right);
