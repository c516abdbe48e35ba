#include "app/commands/GameWindow.h"

bool GameWindow::Open(const eng::desktop::WindowOptions& options, std::string* why) {
    if (!window.Open(options, why)) return false;
    if (!renderer.Open(window.gles(), why)) {
        window.Close();
        return false;
    }
    return true;
}
