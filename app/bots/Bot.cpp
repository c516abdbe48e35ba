/*
 * Converts bot kinds to and from their names and builds the bot for a kind. One table serves the
 * parser, the printed name and the list of choices, so a kind added there reaches all three, while
 * MakeBot's switch needs its own case.
 */
#include "app/bots/Bot.h"

#include "app/bots/BotRandom.h"
#include "app/bots/HumanBot.h"
#include "app/bots/PerfectBot.h"
#include "app/bots/RandomBot.h"

namespace {
struct KindName {
    BotKind kind;
    const char* name;
};
constexpr KindName kKinds[] = {{BotKind::Perfect, "perfect"}, {BotKind::Human, "human"}, {BotKind::Random, "random"}};
}  // namespace

std::optional<BotKind> ParseBotKind(std::string_view name) {
    for (const auto& k : kKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

const char* BotKindName(BotKind kind) {
    for (const auto& k : kKinds)
        if (kind == k.kind) return k.name;
    return "?";
}

std::string BotKindChoices() {
    std::string s;
    for (const auto& k : kKinds) {
        if (!s.empty()) s += '|';
        s += k.name;
    }
    return s;
}

std::unique_ptr<Bot> MakeBot(BotKind kind, uint64_t runSeed) {
    // Hashing in a purpose gives the bot its own stream, apart from seeds derived for other
    // purposes; the perfect bot makes no draws and takes none.
    const uint64_t seed = DeriveSeed(runSeed, "bot");
    switch (kind) {
        case BotKind::Perfect: return std::make_unique<PerfectBot>();
        case BotKind::Human: return std::make_unique<HumanBot>(seed);
        case BotKind::Random: return std::make_unique<RandomBot>(seed);
    }
    return nullptr;
}

Tap TapHalf(const GameView& view, bool right) {
    Tap tap;
    tap.right = right;
    tap.position = {static_cast<float>(view.screenWidth) * (right ? 0.75f : 0.25f),
                    static_cast<float>(view.screenHeight) * 0.5f};
    return tap;
}
