#include "platform/desktop/GlyphAtlas.h"

#include "platform/desktop/GlApi.h"
#include <SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Log.h"

namespace eng::desktop {

namespace {

std::string Fontconfig(const char* pattern) {
    std::string found;
#ifdef __EMSCRIPTEN__
    // A browser's fonts are not files the game can open: only the fonts shipped with the page.
    (void)pattern;
    return found;
#else
    if (!FcInit()) return found;
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return found;
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, p, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) found = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(p);
    return found;
#endif
}

#ifdef __EMSCRIPTEN__
// The atlas waiting for the fuller font; cleared when it goes, so a late reply finds none.
GlyphAtlas* g_waitingAtlas = nullptr;
constexpr const char* kFallbackUrl = "fonts/DejaVuSans-Bold-full.ttf";
// Beside the cut-down fonts the data file puts there.
constexpr const char* kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold-full.ttf";
#endif

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

void BakeGlyphCell(const float* coverage, int w, int h, int padLeft, int padTop, int cellW, int cellH, uint8_t* cell,
                   size_t stride) {
    constexpr float o = GlyphAtlas::kOutline;
    // Where each dark copy of the glyph sits: the shadow, then the outline on four sides.
    const float dx[5] = {o * GlyphAtlas::kShadowRight, o, -o, 0.f, 0.f};
    const float dy[5] = {o * GlyphAtlas::kShadowDown, 0.f, 0.f, o, -o};
    // The glyph in a zero border wide enough for every copy's reach, so each sample is four
    // reads at a fixed place with fixed weights (the GPU's linear filter), never a bounds test:
    // a start-up's glyphs are baked in well under a millisecond each.
    const int margin = static_cast<int>(std::ceil(o * std::max(1.f, GlyphAtlas::kShadowDown))) + 1;
    const int gw = cellW + 2 * margin, gh = cellH + 2 * margin;
    std::vector<float> grid(static_cast<size_t>(gw) * gh, 0.f);
    for (int y = 0; y < h; ++y)
        std::copy(coverage + static_cast<size_t>(y) * w, coverage + static_cast<size_t>(y + 1) * w,
                  &grid[static_cast<size_t>(y + padTop + margin) * gw + static_cast<size_t>(padLeft + margin)]);
    struct Tap {
        int offset;  // of the top-left read, from the texel's own place in the grid
        float w00, w10, w01, w11;
    };
    Tap taps[5];
    for (int i = 0; i < 5; ++i) {
        const float sx = static_cast<float>(margin) - dx[i], sy = static_cast<float>(margin) - dy[i];
        const float fx = std::floor(sx), fy = std::floor(sy), tx = sx - fx, ty = sy - fy;
        taps[i] = {static_cast<int>(fy) * gw + static_cast<int>(fx), (1.f - tx) * (1.f - ty), tx * (1.f - ty),
                   (1.f - tx) * ty, tx * ty};
    }
    for (int y = 0; y < cellH; ++y) {
        uint8_t* row = cell + static_cast<size_t>(y) * stride;
        const float* at = &grid[static_cast<size_t>(y) * gw];
        for (int x = 0; x < cellW; ++x, ++at) {
            float clear = 1.f;  // how much of what is behind shows through the dark copies
            for (const Tap& t : taps) {
                const float* q = at + t.offset;
                const float c = q[0] * t.w00 + q[1] * t.w10 + q[gw] * t.w01 + q[gw + 1] * t.w11;
                clear *= 1.f - GlyphAtlas::kOutlineAlpha * c;
            }
            row[2 * x] = Byte(at[margin * gw + margin]);
            row[2 * x + 1] = Byte(1.f - clear);
        }
    }
}

// Needs *pos below the text's size, since the first byte is read unchecked. Each call moves *pos
// forward by at least one byte, broken input included, so a loop over the text ends. For the bytes
// C3 A9, the lead gives 3 and the next byte 0x29, so (3 << 6) | 41 = 233, U+00E9.
uint32_t NextCodepoint(std::string_view s, size_t* pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    size_t i = *pos;
    const uint8_t c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        *pos = i + 1;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        *pos = i + 1;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text yields one U+FFFD and consumes the rest.
    if (i + static_cast<size_t>(extra) >= s.size()) {
        *pos = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + static_cast<size_t>(k));
        // Stops on the offending byte, not after it, so a valid character that follows a broken
        // sequence is still read.
        if ((b & 0xC0) != 0x80) {
            *pos = i + static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    *pos = i + 1 + static_cast<size_t>(extra);
    return cp;
}

std::string FindFontFile(bool bold) {
    if (const char* env = std::getenv(bold ? "STAIRHOP_FONT_BOLD" : "STAIRHOP_FONT"); env && *env) return env;
    return InstalledFontFile(bold);
}

std::string InstalledFontFile(bool bold) {
    // Debian's fonts-dejavu-core path first: asking fontconfig costs start-up time.
    const char* known = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                             : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    if (std::filesystem::exists(known, ec)) return known;
    return Fontconfig(bold ? "sans-serif:bold" : "sans-serif");
}

std::string FindFontFor(uint32_t codepoint) {
    // Hangul syllables and jamo ask for a Korean font; every other code point asks for a Japanese
    // one.
    const bool hangul = (codepoint >= 0xAC00 && codepoint <= 0xD7A3) || (codepoint >= 0x1100 && codepoint <= 0x11FF) ||
                        (codepoint >= 0x3130 && codepoint <= 0x318F);
    return Fontconfig(hangul ? "sans-serif:lang=ko" : "sans-serif:lang=ja");
}

GlyphAtlas::~GlyphAtlas() {
#ifdef __EMSCRIPTEN__
    if (g_waitingAtlas == this) g_waitingAtlas = nullptr;
#endif
    if (texture_) glDeleteTextures(1, &texture_);
    for (TTF_Font* f : {regular_, bold_, fallback_})
        if (f) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

bool GlyphAtlas::LoadFonts(std::string* why) {
    if (fontsTried_) {
        if (why && !regular_) *why = fontProblem_;
        return regular_ != nullptr;
    }
    fontsTried_ = true;
    // SDL_ttf counts its starts: each atlas starts it and stops it once, so one atlas going
    // does not close the library under another's open fonts.
    if (TTF_Init() != 0) {
        fontProblem_ = std::string("text is off: SDL_ttf did not start: ") + TTF_GetError();
        if (why) *why = fontProblem_;
        return false;
    }
    ttfStarted_ = true;
    // A font named by the environment that cannot be opened gives way to the installed one,
    // said once, rather than turning every text off.
    const auto open = [](bool isBold, std::string& file) -> TTF_Font* {
        file = FindFontFile(isBold);
        TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), kBaseSize);
        if (font) return font;
        const std::string installed = InstalledFontFile(isBold);
        if (file == installed) return nullptr;
        Log::Warning(std::string("text: ") + (isBold ? "STAIRHOP_FONT_BOLD" : "STAIRHOP_FONT") + " names " + file +
                     ", which cannot be opened (" + TTF_GetError() + "); the installed font is used");
        file = installed;
        return file.empty() ? nullptr : TTF_OpenFont(file.c_str(), kBaseSize);
    };
    std::string regular, bold;
    regular_ = open(false, regular);
    if (!regular_) {
        fontProblem_ = "text is off: no font could be opened (" + (regular.empty() ? std::string("none found") : regular) +
                       "); install fonts-dejavu-core or set STAIRHOP_FONT";
        if (why) *why = fontProblem_;
        return false;
    }
    bold_ = open(true, bold);
    if (!bold_) TTF_SetFontStyle(bold_ = TTF_OpenFont(regular.c_str(), kBaseSize), TTF_STYLE_BOLD);
    ascent_ = static_cast<float>(TTF_FontAscent(regular_));
    lineHeight_ = static_cast<float>(TTF_FontLineSkip(regular_));
    // Glyphs are rasterised when first shown (a tenth of a millisecond each), so the first
    // frame waits only for the characters it draws.
    glyphs_.reserve(512);
    pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 2, 0);
    return true;
}

bool GlyphAtlas::Open(std::string* why) {
    if (!LoadFonts(why)) return false;
    CreateTexture();
    return true;
}

void GlyphAtlas::CreateTexture() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kAtlasSize, kAtlasSize, 0, GL_RG, GL_UNSIGNED_BYTE, pixels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool GlyphAtlas::AwaitFallback() {
#ifdef __EMSCRIPTEN__
    if (!fallbackTried_) {
        fallbackTried_ = true;
        fallbackOnItsWay_ = true;
        g_waitingAtlas = this;
        emscripten_async_wget2(kFallbackUrl, kFallbackFile, "GET", "", this, FallbackArrived, FallbackFailed, nullptr);
    }
#endif
    return fallbackOnItsWay_;
}

#ifdef __EMSCRIPTEN__
void GlyphAtlas::FallbackArrived(unsigned, void* atlas, const char* file) {
    if (atlas != g_waitingAtlas) return;
    GlyphAtlas& a = *g_waitingAtlas;
    g_waitingAtlas = nullptr;
    a.fallbackOnItsWay_ = false;
    a.fallback_ = TTF_OpenFont(file, kBaseSize);
    if (!a.fallback_) Log::Warning(std::string("text: the fuller font ") + file + " cannot be opened (" + TTF_GetError() + "); characters the page's fonts lack show as boxes");
}

void GlyphAtlas::FallbackFailed(unsigned, void* atlas, int status) {
    if (atlas != g_waitingAtlas) return;
    g_waitingAtlas->fallbackOnItsWay_ = false;
    g_waitingAtlas = nullptr;
    Log::Warning(std::string("text: the fuller font ") + kFallbackUrl + " could not be fetched (status " + std::to_string(status) + "); characters the page's fonts lack show as boxes");
}
#endif

TTF_Font* GlyphAtlas::FontFor(uint32_t cp, bool bold) {
    TTF_Font* main = bold ? bold_ : regular_;
    if (TTF_GlyphIsProvided32(main, cp)) return main;
    // The search runs once, for the first code point the main font lacks, which also limits the
    // warning to one.
    if (!fallbackTried_) {
        fallbackTried_ = true;
        const std::string file = FindFontFor(cp);
        if (!file.empty()) fallback_ = TTF_OpenFont(file.c_str(), kBaseSize);
        if (!fallback_ || !TTF_GlyphIsProvided32(fallback_, cp)) {
            Log::Warning("text: no installed font draws U+" + std::to_string(cp) +
                         "; such characters show as boxes (install fonts-nanum or fonts-noto-cjk)");
        }
    }
    if (fallback_ && TTF_GlyphIsProvided32(fallback_, cp)) return fallback_;
    return main;
}

Glyph GlyphAtlas::Rasterise(uint32_t cp, bool bold) {
    Glyph g;
    TTF_Font* font = FontFor(cp, bold);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
    g.advance = static_cast<float>(advance);
    g.valid = true;
    if (cp == ' ' || maxx <= minx) return g;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return g;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return g;
    const int w = rgba->w, h = rgba->h;
    // The cell leaves room for the outline all round and the shadow below and to the right.
    const int pad = static_cast<int>(std::ceil(kOutline));
    const int padBottom = static_cast<int>(std::ceil(kOutline * kShadowDown));
    const int cellW = w + 2 * pad, cellH = h + pad + padBottom;
    if (penX_ + cellW + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + cellH + 1 > kAtlasSize) {
        // Full: reuse the missing-glyph look rather than overwrite glyphs in use.
        SDL_FreeSurface(rgba);
        g.valid = false;
        return g;
    }
    coverage_.resize(static_cast<size_t>(w) * h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        for (int x = 0; x < w; ++x) coverage_[static_cast<size_t>(y) * w + x] = static_cast<float>(row[x] >> 24) / 255.f;
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    const size_t stride = static_cast<size_t>(kAtlasSize) * 2;
    uint8_t* cell = &pixels_[static_cast<size_t>(penY_) * stride + static_cast<size_t>(penX_) * 2];
    BakeGlyphCell(coverage_.data(), w, h, pad, pad, cellW, cellH, cell, stride);
    // Before the texture is made, the kept pixels are all there is; it is made from them.
    if (texture_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, kAtlasSize);
        glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, cellW, cellH, GL_RG, GL_UNSIGNED_BYTE, cell);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // The rendered surface spans the font's ascent to its descent; place it by the ascent.
    // The quad keeps to the inked part of the cell: most glyphs leave the rows above their
    // tops and below the baseline empty, and every texel of a quad is blended at every frame.
    const float top = static_cast<float>(TTF_FontAscent(font));
    const CellBounds b = InkedCellBounds(cell, cellW, cellH, stride);
    g.minX = static_cast<float>(b.x0 - pad);
    g.maxX = static_cast<float>(b.x1 - pad);
    g.maxY = top + static_cast<float>(pad - b.y0);
    g.minY = top + static_cast<float>(pad - b.y1);
    g.u0 = static_cast<float>(penX_ + b.x0) / kAtlasSize;
    g.v0 = static_cast<float>(penY_ + b.y0) / kAtlasSize;
    g.u1 = static_cast<float>(penX_ + b.x1) / kAtlasSize;
    g.v1 = static_cast<float>(penY_ + b.y1) / kAtlasSize;
    penX_ += cellW + 1;
    rowHeight_ = std::max(rowHeight_, cellH);
    return g;
}

CellBounds InkedCellBounds(const uint8_t* cell, int cellW, int cellH, size_t stride) {
    CellBounds b{cellW, cellH, 0, 0};
    for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x) {
            const uint8_t* texel = cell + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 2;
            if (texel[0] == 0 && texel[1] == 0) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x + 1);
            b.y1 = std::max(b.y1, y + 1);
        }
    if (b.x1 == 0) return {};
    return {std::max(b.x0 - 1, 0), std::max(b.y0 - 1, 0), std::min(b.x1 + 1, cellW), std::min(b.y1 + 1, cellH)};
}

void GlyphAtlas::Prerasterise(const std::vector<std::pair<uint32_t, bool>>& glyphs) {
    for (const auto& [cp, bold] : glyphs) Get(cp, bold);
}

const Glyph& GlyphAtlas::Get(uint32_t cp, bool bold) {
    const uint64_t key = (static_cast<uint64_t>(cp) << 1) | (bold ? 1U : 0U);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    if (!regular_) return missing_;
    if (!TTF_GlyphIsProvided32(bold ? bold_ : regular_, cp) && AwaitFallback()) return missing_;
    return glyphs_.emplace(key, Rasterise(cp, bold)).first->second;
}

bool GlyphAtlas::Knows(std::string_view text, bool bold) const {
    for (size_t pos = 0; pos < text.size();) {
        if (text[pos] == '\n') {
            ++pos;
            continue;
        }
        if (!glyphs_.count((static_cast<uint64_t>(NextCodepoint(text, &pos)) << 1) | (bold ? 1U : 0U))) return false;
    }
    return true;
}

bool GlyphAtlas::Has(uint32_t cp, bool bold) const {
    const auto it = glyphs_.find((static_cast<uint64_t>(cp) << 1) | (bold ? 1U : 0U));
    return it != glyphs_.end() && it->second.valid && it->second.advance > 0;
}

}  // namespace eng::desktop
