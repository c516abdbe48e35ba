/*
 * Feeds the current view of a headless stage to a perfect bot, then steps the game.
 */
#include "app/commands/BotStage.h"

#include <string>

BotStage::BotStage(int stage) {
    RunRequest request;
    request.stage = stage;
    std::string message;
    game_ = std::make_unique<HeadlessStage>(request, &message);
    bot_ = MakeBot(BotKind::Perfect, 1);
    game_->PressStart();
}

void BotStage::Press() {
    if (auto tap = bot_->OnFrame(game_->View(), HeadlessGame::kFrameDt)) game_->Press(*tap);
}

bool BotStage::Play() {
    if (game_->View().ended) return false;
    Press();
    game_->Step();
    return true;
}

void BotStage::PlayNext() {
    game_->CollectReward();
    game_->ContinueToLobby();
    game_->PressStart();
    // The old bot's plan and tap clock still hold state from the stage just ended.
    bot_ = MakeBot(BotKind::Perfect, 1);
}
