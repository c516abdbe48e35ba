#include "app/bots/PerfectBot.h"

std::optional<Tap> PerfectBot::OnFrame(const GameView& view, float dt) {
    clock_ += dt;
    const Intent intent = plan_.Next(view);
    if (!intent.go || clock_ + 1e-9 < nextTap_) return std::nullopt;
    const double interval = 1.0 / (intent.hurry ? StagePlan::kFastRate : StagePlan::kCalmRate);
    // On schedule the cadence stays exact; after a wait it starts again from now.
    nextTap_ = clock_ - nextTap_ < dt ? nextTap_ + interval : clock_ + interval;
    return TapHalf(view, view.Under()->NextRight == eRoadType::Road);
}
