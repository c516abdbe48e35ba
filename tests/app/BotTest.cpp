/*
 * Plays the perfect, random and human bots against FakeGame and checks how often they win, how
 * their taps are spaced and how they depend on the seed. Most tests go through PlayRecorded, which
 * shows the bot the current view, presses its tap if it gives one and then steps the game by a
 * frame. The electric test runs its own loop because it has to look at the view at each strike.
 * The last test covers the bot names alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/bots/Bot.h"
#include "app/bots/HumanBot.h"
#include "app/commands/PlayLoop.h"
#include "tests/app/FakeGame.h"

namespace {

// Plays like PlayToResult but keeps the frame of every tap.
struct Recorded {
    PlayResult result;
    // Grows together with tapRight, one entry each per tap.
    std::vector<int> tapFrames;
    std::vector<bool> tapRight;
};
Recorded PlayRecorded(fake::FakeGame& game, Bot& bot) {
    Recorded rec;
    game.PressStart();
    // The limit of 18000 frames, five minutes at 60 a second, ends the run of a bot that stops
    // tapping.
    for (int frame = 0; frame < 60 * 300 && !game.View().ended; ++frame) {
        if (auto tap = bot.OnFrame(game.View(), HeadlessGame::kFrameDt)) {
            game.Press(*tap);
            rec.tapFrames.push_back(frame);
            // Read after Press and before Step, so that it belongs to the tap just made.
            rec.tapRight.push_back(game.pendingRight);
        }
        game.Step();
    }
    rec.result.success = game.Outcome().success;
    rec.result.floor = game.View().playerFloor;
    return rec;
}

RunRequest Request(int stage, uint64_t seed) {
    RunRequest r;
    r.stage = stage;
    r.seed = seed;
    return r;
}

TEST(PerfectBot, WinsEveryModeWithoutAWrongTapAndKeepsToItsPace) {
    for (int stage = 1; stage <= 5; ++stage) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " seed " + std::to_string(seed));
            fake::FakeGame game(Request(stage, seed), 5);
            auto bot = MakeBot(BotKind::Perfect, seed);
            const Recorded rec = PlayRecorded(game, *bot);
            EXPECT_TRUE(rec.result.success);
            EXPECT_EQ(game.wrongTaps, 0);
            EXPECT_FALSE(game.killedByStrike);
            // Without a tap the loop below would check nothing and still pass.
            ASSERT_FALSE(rec.tapFrames.empty());
            for (size_t i = 1; i < rec.tapFrames.size(); ++i)
                ASSERT_GE(rec.tapFrames[i] - rec.tapFrames[i - 1], 7) << "faster than eight taps a second";
        }
    }
}

TEST(PerfectBot, TapsFiveTimesASecondWhenNothingPresses) {
    // GoldBonus in the stand-in drops floors at 2.5 per second: the calm pace keeps well ahead.
    fake::FakeGame game(Request(5, 3), 5);
    auto bot = MakeBot(BotKind::Perfect, 3);
    const Recorded rec = PlayRecorded(game, *bot);
    ASSERT_TRUE(rec.result.success);
    // 12 frames at 60 a second are 0.2 s. The gap must match exactly, so a single hurried or late
    // tap fails the test.
    for (size_t i = 1; i < rec.tapFrames.size(); ++i) EXPECT_EQ(rec.tapFrames[i] - rec.tapFrames[i - 1], 12);
}

TEST(PerfectBot, InElectricStagesWaitsForEveryStrikeOnASafeFloor) {
    fake::FakeGame game(Request(4, 11), 5);
    auto bot = MakeBot(BotKind::Perfect, 11);
    game.PressStart();
    float lastThunder = game.View().remainThunder;
    int strikes = 0;
    while (!game.View().ended && game.frames < 60 * 120) {
        const GameView& v = game.View();
        // The countdown falls between strikes, so a rise means it was reset by one. The check
        // comes before this frame's tap, while the bot is still on the floor where the strike
        // found it.
        if (v.remainThunder > lastThunder) {
            ++strikes;
            EXPECT_FALSE(v.Under()->IsElecRoad) << "on floor " << v.playerFloor << " at a strike";
        }
        lastThunder = v.remainThunder;
        if (auto tap = bot->OnFrame(v, HeadlessGame::kFrameDt)) game.Press(*tap);
        game.Step();
    }
    EXPECT_TRUE(game.Outcome().success);
    // Makes sure the floor check above really ran several times.
    EXPECT_GE(strikes, 5);
    // The first jump waits for the first strike, so the clock starts only then.
    EXPECT_EQ(game.strikesSurvived, strikes);
}

TEST(RandomBot, FlipsAFairCoinAndLosesAlmostEveryRoad) {
    int wins = 0, rights = 0, taps = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        fake::FakeGame game(Request(1, seed), 5);
        auto bot = MakeBot(BotKind::Random, seed);
        const Recorded rec = PlayRecorded(game, *bot);
        wins += rec.result.success ? 1 : 0;
        for (bool r : rec.tapRight) rights += r ? 1 : 0;
        taps += static_cast<int>(rec.tapRight.size());
    }
    EXPECT_LE(wins, 1);
    // Also keeps the division below away from zero. The share of right taps may lie between 0.35
    // and 0.65; 30 to 50 out of 80 would pass.
    EXPECT_GT(taps, 40);
    EXPECT_NEAR(static_cast<double>(rights) / taps, 0.5, 0.15);
}

TEST(HumanBot, SameSeedSameTapsDifferentSeedDifferentTaps) {
    // Each call builds a new game and bot, so only the bot's seed can make two plays differ.
    const auto play = [](uint64_t seed) {
        fake::FakeGame game(Request(2, 5), 5);  // the same road every time
        auto bot = MakeBot(BotKind::Human, seed);
        return PlayRecorded(game, *bot).tapFrames;
    };
    EXPECT_EQ(play(7), play(7));
    EXPECT_NE(play(7), play(8));
}

TEST(HumanBot, ReactsAroundAThirdOfASecondAndErrsMoreWhenFaster) {
    std::vector<int> gaps;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        fake::FakeGame game(Request(2, seed), 5);
        auto bot = MakeBot(BotKind::Human, seed);
        const Recorded rec = PlayRecorded(game, *bot);
        // Measures the time between taps, so the first tap of a run adds no gap.
        for (size_t i = 1; i < rec.tapFrames.size(); ++i) gaps.push_back(rec.tapFrames[i] - rec.tapFrames[i - 1]);
    }
    // An assert, because the median, front() and back() below need a filled vector.
    ASSERT_GT(gaps.size(), 50u);
    std::sort(gaps.begin(), gaps.end());
    // The limits below accept a median of 10 to 23 frames; 9 frames are exactly 0.15 s and 24
    // exactly 0.4 s, and both fail.
    const double medianSeconds = gaps[gaps.size() / 2] / 60.0;
    EXPECT_GT(medianSeconds, 0.15);
    EXPECT_LT(medianSeconds, 0.4);
    EXPECT_GT(gaps.back(), gaps.front()) << "reaction times vary";

    // The chance of an error must rise as the argument shrinks, yet stay above zero and under 2%
    // at 0.3.
    EXPECT_GT(HumanBot::ErrorChance(0.3), 0.0);
    EXPECT_LT(HumanBot::ErrorChance(0.3), 0.02);
    EXPECT_GT(HumanBot::ErrorChance(0.15), HumanBot::ErrorChance(0.3));
    EXPECT_GT(HumanBot::ErrorChance(0.1), HumanBot::ErrorChance(0.15));
}

TEST(BotKinds, ParseTheirNamesOnly) {
    EXPECT_EQ(ParseBotKind("perfect"), BotKind::Perfect);
    EXPECT_EQ(ParseBotKind("human"), BotKind::Human);
    EXPECT_EQ(ParseBotKind("random"), BotKind::Random);
    // Parsing is case-sensitive, and an empty name gives no kind.
    EXPECT_FALSE(ParseBotKind("Perfect"));
    EXPECT_FALSE(ParseBotKind(""));
    // Ties the two functions together: the name of each kind must parse back to that kind.
    for (BotKind k : {BotKind::Perfect, BotKind::Human, BotKind::Random}) EXPECT_EQ(ParseBotKind(BotKindName(k)), k);
}

}  // namespace
