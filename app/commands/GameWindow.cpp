/*
 * Prepares sprites and glyphs while the window is being made. Prefetch collects the world's draw
 * list, hands the sprite paths to the renderer and keeps two glyph lists; Open then rasterises
 * those lists beside the window's opening and opens the renderer last. Prefetch has to come first,
 * or the lists are empty and only the fonts are loaded.
 */
#include "app/commands/GameWindow.h"

#include <future>
#include <unordered_set>

#include "platform/desktop/DrawList.h"
#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/RichTextMarkup.h"
#include "platform/desktop/RunBeside.h"
#include "platform/desktop/SceneCollector.h"

void GameWindow::Prefetch(eng::World& world) {
    eng::desktop::SceneCollector collector;
    eng::desktop::DrawList list;
    collector.Collect(world, {}, list);
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    std::vector<eng::desktop::TextRun> runs;
    // Reads the current runs into pairs of codepoint and bold flag. NextCodepoint moves pos past
    // what it reads; a line break needs no glyph, so it is stepped over by hand.
    const auto addGlyphs = [&runs](std::vector<std::pair<uint32_t, bool>>& glyphs) {
        for (const eng::desktop::TextRun& run : runs)
            for (size_t pos = 0; pos < run.text.size();) {
                if (run.text[pos] == '\n') {
                    ++pos;
                    continue;
                }
                glyphs.emplace_back(eng::desktop::NextCodepoint(run.text, &pos), run.bold);
            }
    };
    firstGlyphs_.clear();
    warmGlyphs_.clear();
    for (const eng::desktop::UiItem& item : list.ui) {
        if (item.sprite && seen.insert(item.sprite->path).second) paths.push_back(item.sprite->path);
        if (!item.text || (item.kind != eng::desktop::UiKind::Text && item.kind != eng::desktop::UiKind::RichText)) continue;
        // The renderer's reading of a text: a plain label is one bold run.
        if (item.kind == eng::desktop::UiKind::RichText) eng::desktop::ParseRichText(*item.text, item.color, item.fontSize, runs);
        else runs.assign(1, {*item.text, item.color, item.fontSize, true, false});
        addGlyphs(firstGlyphs_);
    }
    // The texts the screens hold but do not show yet, read as the renderer warms them before
    // its first frame's canvas: on a desktop that frame rasterised them itself.
    if (eng::desktop::kBesideOnThread)
        for (const eng::desktop::WarmText& t : list.warmTexts) {
            // Only a run's text and bold flag reach the glyph list, so this colour and size are
            // not kept.
            if (t.rich) eng::desktop::ParseRichText(*t.text, glm::vec4(1.f), 36.f, runs);
            else runs.assign(1, {*t.text, glm::vec4(1.f), 36.f, true, false});
            addGlyphs(warmGlyphs_);
        }
    renderer.sprites().Prefetch(std::move(paths));
}

bool GameWindow::Open(const eng::desktop::WindowOptions& options, std::string* why, eng::desktop::StartupMarks* marks) {
    eng::desktop::SetGraphicsEnvironment();
    // The renderer reports a font problem itself when it opens.
    auto fonts = eng::desktop::RunBeside([this] {
        if (!renderer.glyphs().LoadFonts(nullptr)) return;
        renderer.glyphs().Prerasterise(firstGlyphs_);
        renderer.glyphs().Prerasterise(warmGlyphs_);
    });
    const bool opened = window.Open(options, why);
    // Waits even when the window failed: the worker uses this object and its glyphs, which
    // renderer.Open needs next and the caller may destroy after a failure.
    fonts.wait();
    if (!opened) return false;
    if (marks) marks->Mark("window");
    if (!renderer.Open(window.gles(), why)) {
        // The window did open, so it is closed again and a failed start leaves none behind.
        window.Close();
        return false;
    }
    if (marks) marks->Mark("renderer");
    return true;
}
