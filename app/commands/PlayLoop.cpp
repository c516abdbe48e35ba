/*
 * Drives a game frame by frame with a bot until the stage ends or the frame cap is hit, then fills
 * in a PlayResult. In a frame the view is read, the bot may tap, and then the game steps, so a tap
 * is in place before the step that follows it. A timed-out run keeps the default outcome and
 * reward, while floor, time and gold are still read.
 */
#include "app/commands/PlayLoop.h"

#include <cmath>

PlayResult PlayToResult(HeadlessGame& game, Bot& bot, uint64_t seed, const PlayLimits& limits) {
    const StageRules& rules = game.Rules();
    PlayResult r;
    r.stage = rules.stage;
    r.mode = rules.mode;
    r.theme = rules.theme;
    r.seed = seed;
    r.goldBefore = game.Gold();

    const int64_t maxFrames = static_cast<int64_t>(std::ceil(limits.maxSeconds / HeadlessGame::kFrameDt));
    game.PressStart();
    for (;;) {
        const GameView& view = game.View();
        // Checked before the cap, so a stage that ends on the last allowed frame counts as a
        // result.
        if (view.ended) break;
        if (r.frames >= maxFrames) {
            r.timedOut = true;
            break;
        }
        if (auto tap = bot.OnFrame(view, HeadlessGame::kFrameDt)) {
            game.Press(*tap);
            ++r.taps;
        }
        game.Step();
        ++r.frames;
    }

    const GameView& view = game.View();
    r.floor = view.playerFloor;
    // Whole milliseconds, so the printed value does not carry float noise.
    r.time = std::round(static_cast<double>(view.playingTime) * 1000.0) / 1000.0;
    if (!r.timedOut) {
        const RunEnd end = game.Outcome();
        r.success = end.success;
        r.sheepCaught = end.sheepCaught;
        r.rank = end.rank;
        r.coins = end.coins;
        if (limits.collectReward) {
            game.CollectReward();
            r.reward = game.Reward();
        }
    }
    r.goldAfter = game.Gold();
    r.notSaved = game.NotSavedReason();
    return r;
}
