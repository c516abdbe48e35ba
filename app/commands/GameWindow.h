#pragma once
// The game's window: a desktop window with its renderer, opened once per command.
#include <memory>
#include <string>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"

struct GameWindow {
    eng::desktop::DesktopWindow window;
    eng::desktop::GlRenderer renderer;

    // False with a one-line *why (no display, no GL 3.3, ...).
    bool Open(const eng::desktop::WindowOptions& options, std::string* why);
};
