#pragma once
// The game's window: a desktop window with its renderer, opened once per command.
#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/StartupClock.h"

namespace eng {
class World;
}

struct GameWindow {
    eng::desktop::DesktopWindow window;
    eng::desktop::GlRenderer renderer;

    // Before Open: what the world's current screen shows is made ready on worker threads
    // while the window opens, its sprites decoded and the glyphs of its texts rasterised
    // (and, where that worker is a thread, of the texts the screens hold but do not show).
    void Prefetch(eng::World& world);
    // False with a one-line *why (no display, no GL 3.3, ...). The fonts open on a worker
    // thread while the window and its context are made.
    bool Open(const eng::desktop::WindowOptions& options, std::string* why, eng::desktop::StartupMarks* marks = nullptr);

private:
    std::vector<std::pair<uint32_t, bool>> firstGlyphs_, warmGlyphs_;
};
