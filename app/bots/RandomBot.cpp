/*
 * Taps a random half at a fixed interval, starting the schedule again from now after a wait.
 */
#include "app/bots/RandomBot.h"

std::optional<Tap> RandomBot::OnFrame(const GameView& view, float dt) {
    clock_ += dt;
    if (!view.running || view.ended || view.playerLocked || clock_ + 1e-9 < nextTap_) return std::nullopt;
    nextTap_ = clock_ - nextTap_ < dt ? nextTap_ + kInterval : clock_ + kInterval;
    return TapHalf(view, random_.Coin());
}
