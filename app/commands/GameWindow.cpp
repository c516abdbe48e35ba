#include "app/commands/GameWindow.h"

#include <future>
#include <unordered_set>

#include "platform/desktop/DrawList.h"
#include "platform/desktop/SceneCollector.h"

void GameWindow::PrefetchSprites(eng::World& world) {
    eng::desktop::SceneCollector collector;
    eng::desktop::DrawList list;
    collector.Collect(world, {}, list);
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    for (const eng::desktop::UiItem& item : list.ui)
        if (item.sprite && seen.insert(item.sprite->path).second) paths.push_back(item.sprite->path);
    renderer.sprites().Prefetch(std::move(paths));
}

bool GameWindow::Open(const eng::desktop::WindowOptions& options, std::string* why, eng::desktop::StartupMarks* marks) {
    // The renderer reports a font problem itself when it opens.
    auto fonts = std::async(std::launch::async, [this] { renderer.glyphs().LoadFonts(nullptr); });
    const bool opened = window.Open(options, why);
    fonts.wait();
    if (!opened) return false;
    if (marks) marks->Mark("window");
    if (!renderer.Open(window.gles(), why)) {
        window.Close();
        return false;
    }
    if (marks) marks->Mark("renderer");
    return true;
}
