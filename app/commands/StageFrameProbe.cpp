#include "app/commands/StageFrameProbe.h"

#include <chrono>
#include <string>

StageFrameProbe::StageFrameProbe(int stage, int warmupFrames) {
    RunRequest request;
    request.stage = stage;
    std::string message;
    game_ = std::make_unique<HeadlessStage>(request, &message);
    bot_ = MakeBot(BotKind::Perfect, 1);
    game_->PressStart();
    for (int i = 0; i < warmupFrames; ++i) Frame();
}

void StageFrameProbe::Play() {
    if (game_->View().ended) {
        // A probe that outlives its stage plays the next one rather than an idle result screen.
        game_->CollectReward();
        game_->ContinueToLobby();
        game_->PressStart();
        bot_ = MakeBot(BotKind::Perfect, 1);
    }
    if (auto tap = bot_->OnFrame(game_->View(), HeadlessGame::kFrameDt)) game_->Press(*tap);
}

double StageFrameProbe::Frame() {
    Play();
    const auto start = std::chrono::steady_clock::now();
    game_->Step();
    collector_.Collect(game_->world(), {}, list_);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
