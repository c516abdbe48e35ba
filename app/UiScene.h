#pragma once
// The screens as the scene holds them: a UI root with the UI camera and a 1080 x 1920
// canvas (one unit a pixel, origin at the centre, y up) carrying the five panels (lobby,
// in-game HUD, result, settings, exit alert) and the busy spinner, and the GameUIManager
// wired to every text, image and button its handlers touch. The lobby panel is shown; the
// others start hidden.
#include "platform/World.h"

class GameUIManager;

inline constexpr int kUiRankBadgeCount = 6;

// Builds the screens (a root object) and returns their controller. Inside an open
// construction scope the controller is created when the scope closes, otherwise at once;
// either way every reference is in place before its creation step runs.
GameUIManager* BuildUiScene(eng::World& world);

inline constexpr int kResultCoinCount = 8;
// The coin flight of the result screen's payout (a particle effect with its coins).
const eng::Prefab* CreateResultCoinTemplate(eng::World& world);
