#pragma once
// Lays styled text out in a rectangle: lines wrap at spaces, and between two Hangul or CJK
// characters (which need no space to break), when they would be wider than the
// rectangle; explicit "\n" breaks stay; every line is centred, and the block is centred
// vertically. When even wrapped text would not fit the rectangle's height, or a single
// word would not fit its width, the whole text shrinks just enough (best fit) instead of
// spilling out. Pure CPU: glyph sizes come through TextMetrics, so layouts are testable
// without a font or a GPU. Buffers are kept between calls, so a steady frame allocates
// nothing.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/desktop/RichTextMarkup.h"

namespace eng::desktop {

// Font measurements at a base size; a run of size S scales them by S / baseSize().
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float baseSize() const = 0;
    virtual float ascent() const = 0;
    virtual float lineHeight() const = 0;
    virtual float Advance(uint32_t codepoint, bool bold) = 0;
};

// One glyph where it goes: the pen position on its baseline, canvas pixels, y up.
struct PlacedGlyph {
    uint32_t codepoint = 0;
    uint32_t run = 0;    // index into the runs laid out
    float x = 0.f, baseline = 0.f;
    float scale = 1.f;   // canvas pixels per base-size unit: run size x fit / base size
};

struct TextLine {
    uint32_t first = 0, count = 0;  // a range of glyphs()
    float width = 0.f, height = 0.f;
};

bool IsWideScript(uint32_t codepoint);

class TextLayout {
public:
    // The smallest fraction of the asked size text is shrunk to; below it, text that still
    // does not fit breaks inside words and may spill.
    static constexpr float kMinFit = 0.25f;

    // Room for the longest texts the screens show, so steady play never grows a buffer.
    TextLayout();

    // Lays out `runs` (their text must stay valid until the next call) in the rectangle of
    // that centre and size. A size of 0 on an axis means no limit on it.
    void Lay(const std::vector<TextRun>& runs, glm::vec2 center, glm::vec2 size, TextMetrics& metrics);

    const std::vector<PlacedGlyph>& glyphs() const { return placed_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    // The factor every run's size was multiplied by: 1 unless the text had to shrink.
    float fit() const { return fit_; }
    // Height of the laid-out block, canvas pixels.
    float height() const { return height_; }

private:
    enum class Kind : uint8_t { Other, Space, Newline, Wide };
    struct Char {
        uint32_t codepoint;
        uint32_t run;
        float advance;   // at fit 1, canvas pixels
        float size;      // its run's size
        Kind kind;
    };
    struct Span {
        uint32_t first, end;  // chars [first, end) drawn on the line
        float width, size;
    };
    // Wraps at one fit into spans_; false when it needed a break inside a word or is taller
    // than `maxHeight`.
    bool Wrap(float fit, float maxWidth, float maxHeight);

    std::vector<Char> chars_;
    std::vector<Span> spans_;
    std::vector<PlacedGlyph> placed_;
    std::vector<TextLine> lines_;
    float fit_ = 1.f, height_ = 0.f;
    float lineHeight_ = 0.f, ascent_ = 0.f, base_ = 1.f;
};

}  // namespace eng::desktop
