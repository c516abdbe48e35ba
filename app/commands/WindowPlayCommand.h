#pragma once
// stairhop / stairhop play: the game in a window. A person plays from the lobby on their
// own profile, or a bot plays a stage (--bot) and the run ends with the same JSON line as
// headless play; --loop keeps the bot playing stage after stage. Without a display it
// says so in one line and plays headless instead.
#include <glm/vec2.hpp>
#include <iosfwd>

#include "app/commands/HeadlessGame.h"
#include "app/commands/PlayCommand.h"

struct WindowPlayOptions {
    PlayOptions play;
    bool bot = false;    // a bot plays (--bot given)
    bool loop = false;   // the bot plays on, stage after stage
    bool stats = false;  // one JSON line of frame times at exit
    int frames = 0;      // close the window after this many frames (0: when the player does)
    glm::ivec2 size{0};  // the window's size in pixels (0: the size it had last)
};

int RunWindowPlay(const WindowPlayOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err);
// No command: the window at the lobby, or the headless demo when there is no display.
int RunDefault(const GameBackend& backend, std::ostream& out, std::ostream& err);
