/*
 * Taps when the plan says go and a randomly drawn delay has passed. Each tap sets the earliest
 * time of the next, and the time since the last one sets the chance of a wrong side.
 */
#include "app/bots/HumanBot.h"

#include <algorithm>

double HumanBot::ErrorChance(double gap) {
    // A gap of 0.15 s is twice the calm speed, so the chance is 0.004 x 4 = 0.016.
    const double speed = kCalmDelay / std::max(gap, 0.05);
    return std::clamp(kBaseError * speed * speed, 0.0, 0.25);
}

double HumanBot::Delay(bool hurry) {
    double d = std::clamp(random_.LogNormal(hurry ? kHurryDelay : kCalmDelay, kDelaySigma), 0.09, 1.5);
    if (random_.Chance(kPauseChance)) d += std::min(random_.LogNormal(kPauseMedian, 0.4), 3.0);
    return d;
}

std::optional<Tap> HumanBot::OnFrame(const GameView& view, float dt) {
    clock_ += dt;
    const Intent intent = plan_.Next(view);
    if (!intent.go) {
        waiting_ = true;
        return std::nullopt;
    }
    if (waiting_) {
        // Something changed (the stage readied, a strike came, a knock-back ended): react.
        waiting_ = false;
        // The later time wins, so a fresh reaction can't cut short the delay left from the last
        // tap.
        readyAt_ = std::max(readyAt_, clock_ + std::clamp(random_.LogNormal(kCalmDelay, kDelaySigma), 0.12, 1.0));
    }
    if (clock_ + 1e-9 < readyAt_) return std::nullopt;

    const bool correct = view.Under()->NextRight == eRoadType::Road;
    const bool right = random_.Chance(ErrorChance(clock_ - lastTapAt_)) ? !correct : correct;
    lastTapAt_ = clock_;
    readyAt_ = clock_ + Delay(intent.hurry);

    Tap tap;
    tap.right = right;
    const double w = view.screenWidth, h = view.screenHeight;
    tap.position = {static_cast<float>(right ? random_.Range(0.55, 0.95) * w : random_.Range(0.05, 0.45) * w),
                    static_cast<float>(random_.Range(0.3, 0.85) * h)};
    return tap;
}
