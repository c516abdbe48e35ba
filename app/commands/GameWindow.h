#pragma once
// The game's window: a desktop window with its renderer, opened once per command.
#include <memory>
#include <string>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/StartupClock.h"

namespace eng {
class World;
}

struct GameWindow {
    eng::desktop::DesktopWindow window;
    eng::desktop::GlRenderer renderer;

    // Starts decoding, on a worker thread, the sprites the world's current screen shows,
    // so they are ready when the first frame is drawn. Before Open, to overlap with it.
    void PrefetchSprites(eng::World& world);
    // False with a one-line *why (no display, no GL 3.3, ...). The fonts open on a worker
    // thread while the window and its context are made.
    bool Open(const eng::desktop::WindowOptions& options, std::string* why, eng::desktop::StartupMarks* marks = nullptr);
};
