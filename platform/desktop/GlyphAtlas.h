#pragma once
// Text through SDL2_ttf, drawn from one cached glyph atlas: each glyph is rasterised once
// at a base size and scaled to any font size, so drawing text never makes a texture per
// frame. Each glyph's cell holds two channels: its coverage (red) and, under it, the dark
// outline and drop shadow that keep text readable over the scene (green), baked once so a
// glyph is one quad rather than one per outline copy. Glyphs the main font lacks (Hangul,
// for one) come from a fallback font found through fontconfig when the first one is
// needed; with none installed they show as the main font's missing-glyph box, and the log
// says once which font package would fix it. A browser page ships cut-down fonts and
// fetches the whole bold font when it first meets a character they lack: such characters
// are left out until it arrives, then drawn from it. The atlas's pixels are kept on the CPU side
// too, so a lost GL context gets the same atlas back.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::desktop {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas
    // The cell, outline and shadow included, at the base size, y up from the baseline.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    float advance = 0;
    bool valid = false;
};

class GlyphAtlas {
public:
    static constexpr int kBaseSize = 64;
    static constexpr int kAtlasSize = 1024;
    // The outline's reach at the base size (text of any size scales it with the glyph), and
    // the drop shadow's offset as multiples of it: right and down.
    static constexpr float kOutline = 2.88f;
    static constexpr float kShadowRight = 0.9f, kShadowDown = 1.6f;
    // How opaque one outline or shadow copy is; where copies overlap they build up.
    static constexpr float kOutlineAlpha = 0.55f;

    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Opens the fonts (unless LoadFonts did) and makes the atlas texture (a GL context must
    // be current). False with *why when no usable font is found; text is then not drawn.
    bool Open(std::string* why);
    // Opens the fonts only; needs no GL, so it may run on another thread while the window
    // opens (but not at the same time as any other call on this atlas).
    bool LoadFonts(std::string* why);
    // Rasterises these glyphs (code point, bold) into the kept pixels, in this order, before
    // the texture exists: with LoadFonts on the worker thread, so the first frame finds its
    // glyphs ready. The order decides where each lands in the atlas: give the order the
    // first frame asks for them, and the atlas is the one drawing alone would have made.
    void Prerasterise(const std::vector<std::pair<uint32_t, bool>>& glyphs);
    // The GL context is gone with the texture in it: forget its name; Open makes it again
    // from the kept pixels.
    void ForgetTexture() { texture_ = 0; }
    bool ready() const { return regular_ != nullptr; }
    const Glyph& Get(uint32_t codepoint, bool bold);
    // Whether the glyph has been rasterised and draws (for tests).
    bool Has(uint32_t codepoint, bool bold) const;
    // Whether every glyph of the text has been rasterised (drawn or not).
    bool Knows(std::string_view text, bool bold) const;
    float ascent() const { return ascent_; }
    float lineHeight() const { return lineHeight_; }
    unsigned texture() const { return texture_; }

private:
    Glyph Rasterise(uint32_t codepoint, bool bold);
    TTF_Font* FontFor(uint32_t codepoint, bool bold);
    // True while a fuller font is on its way (a page fetching it): a glyph the main font
    // lacks waits for it instead of being kept as the missing-glyph box.
    bool AwaitFallback();
#ifdef __EMSCRIPTEN__
    static void FallbackArrived(unsigned, void* atlas, const char* file);
    static void FallbackFailed(unsigned, void* atlas, int status);
#endif
    void CreateTexture();

    TTF_Font* regular_ = nullptr;
    TTF_Font* bold_ = nullptr;
    TTF_Font* fallback_ = nullptr;
    bool fallbackTried_ = false;
    bool fallbackOnItsWay_ = false;
    bool fontsTried_ = false;
    bool ttfStarted_ = false;  // this atlas started SDL_ttf, and stops it when it goes
    std::string fontProblem_;
    std::vector<uint8_t> pixels_;  // the atlas, two bytes per texel: glyph, outline and shadow
    std::vector<float> coverage_;  // one glyph's coverage while its cell is baked
    unsigned texture_ = 0;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    float ascent_ = 0, lineHeight_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    Glyph missing_;
};

// Bakes one glyph's cell: coverage (w x h, row 0 at the top) placed at (padLeft, padTop) in
// a cell of cellW x cellH texels, two bytes each (glyph, then outline and shadow), written
// to cell with rows `stride` bytes apart.
void BakeGlyphCell(const float* coverage, int w, int h, int padLeft, int padTop, int cellW, int cellH, uint8_t* cell,
                   size_t stride);

// The part of a baked cell (texels, row 0 at the top) a glyph's quad must cover: every texel
// with ink, outline or shadow, and one texel of nothing round them, so that filtering at
// the quad's edge reads what it read over the whole cell. Empty (x0 == x1) for an empty cell.
struct CellBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
};
CellBounds InkedCellBounds(const uint8_t* cell, int cellW, int cellH, size_t stride);

// The next code point of UTF-8 text at *pos (advanced past it); U+FFFD for a broken byte.
uint32_t NextCodepoint(std::string_view text, size_t* pos);

// Font files, by what they hold; empty when none is found.
std::string FindFontFile(bool bold);
// The font the system provides, whatever the environment names.
std::string InstalledFontFile(bool bold);
std::string FindFontFor(uint32_t codepoint);

// The atlas's fonts as a layout measures them (needs the fonts only, no GL).
class AtlasMetrics final : public TextMetrics {
public:
    explicit AtlasMetrics(GlyphAtlas& atlas) : atlas_(atlas) {}
    float baseSize() const override { return static_cast<float>(GlyphAtlas::kBaseSize); }
    float ascent() const override { return atlas_.ascent(); }
    float lineHeight() const override { return atlas_.lineHeight(); }
    float Advance(uint32_t codepoint, bool bold) override { return atlas_.Get(codepoint, bold).advance; }

private:
    GlyphAtlas& atlas_;
};

}  // namespace eng::desktop
