/*
 * Turns styled runs into positioned glyphs. Lay flattens the runs into chars_ with advances
 * measured at fit 1, has Wrap cut them into spans_, and when that fails searches for a smaller fit
 * before placing the spans from the top line down. Wrap refills spans_ at every trial and reads
 * the line height and base size Lay stored beforehand, so the last Wrap before placement must use
 * the chosen fit.
 */
#include "platform/desktop/TextLayout.h"

#include <algorithm>

#include "platform/desktop/GlyphAtlas.h"

namespace eng::desktop {

namespace {

// Slack for rounding, so text laid out exactly to its rectangle's size still fits.
constexpr float kEpsilon = 0.01f;
// Ten halvings of the range 0.25 to 1 leave the fit within about 0.0007 of the limit.
constexpr int kFitSteps = 10;

}  // namespace

// Decides where a line may break without a space. Code points above U+FFFF are not wide here, so
// they wrap only at spaces.
bool IsWideScript(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF)      // Hangul jamo
           || (c >= 0x2E80 && c <= 0x303F)   // CJK radicals, symbols and punctuation
           || (c >= 0x3040 && c <= 0x30FF)   // kana
           || (c >= 0x3130 && c <= 0x318F)   // Hangul compatibility jamo
           || (c >= 0x3400 && c <= 0x4DBF)   // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF)   // CJK unified ideographs
           || (c >= 0xAC00 && c <= 0xD7A3)   // Hangul syllables
           || (c >= 0xF900 && c <= 0xFAFF)   // CJK compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFF60);  // full-width forms
}

TextLayout::TextLayout() {
    constexpr size_t kChars = 512, kLines = 32;
    chars_.reserve(kChars);
    placed_.reserve(kChars);
    spans_.reserve(kLines);
    lines_.reserve(kLines);
}

void TextLayout::Lay(const std::vector<TextRun>& runs, glm::vec2 center, glm::vec2 size, TextMetrics& metrics) {
    chars_.clear();
    placed_.clear();
    lines_.clear();
    fit_ = 1.f;
    height_ = 0.f;
    base_ = metrics.baseSize();
    lineHeight_ = metrics.lineHeight();
    ascent_ = metrics.ascent();
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        size_t pos = 0;
        while (pos < run.text.size()) {
            const uint32_t cp = NextCodepoint(run.text, &pos);
            const Kind kind = cp == '\n'  ? Kind::Newline
                              : cp == ' ' ? Kind::Space
                              : IsWideScript(cp) ? Kind::Wide
                                                 : Kind::Other;
            const float advance = kind == Kind::Newline ? 0.f : metrics.Advance(cp, run.bold) * run.size / base_;
            chars_.push_back({cp, r, advance, run.size, kind});
        }
    }
    // Wrap reads chars_[n - 1], so it must not run on empty text.
    if (chars_.empty()) return;

    // A negative size counts as 0, which Wrap takes as no limit.
    const float maxWidth = size.x > 0.f ? size.x : 0.f;
    const float maxHeight = size.y > 0.f ? size.y : 0.f;
    if (!Wrap(1.f, maxWidth, maxHeight)) {
        // The largest fit that works, by bisection: wrapping changes little between near fits.
        float good = kMinFit, bad = 1.f;
        if (Wrap(kMinFit, maxWidth, maxHeight)) {
            // good has passed and bad has failed at every step: 0.625 is tried first, then 0.8125
            // if it fits or 0.4375 if not.
            for (int i = 0; i < kFitSteps; ++i) {
                const float mid = (good + bad) * 0.5f;
                (Wrap(mid, maxWidth, maxHeight) ? good : bad) = mid;
            }
        }
        fit_ = good;
        // The last trial may have been a failed one, leaving its line breaks in spans_.
        Wrap(fit_, maxWidth, maxHeight);
    }

    // A span's size is still unscaled, while its width already includes the fit.
    for (const Span& s : spans_) height_ += s.size * fit_ * lineHeight_ / base_;
    float top = center.y + height_ * 0.5f;
    for (const Span& s : spans_) {
        const float lineSize = s.size * fit_;
        // With base size 40, ascent 30 and line size 20, the baseline lies 15 below the top.
        const float baseline = top - lineSize * ascent_ / base_;
        TextLine line{static_cast<uint32_t>(placed_.size()), 0, s.width, lineSize * lineHeight_ / base_};
        float x = center.x - s.width * 0.5f;
        for (uint32_t i = s.first; i < s.end; ++i) {
            const Char& c = chars_[i];
            placed_.push_back({c.codepoint, c.run, x, baseline, c.size * fit_ / base_});
            x += c.advance * fit_;
        }
        line.count = static_cast<uint32_t>(placed_.size()) - line.first;
        lines_.push_back(line);
        top -= line.height;
    }
}

bool TextLayout::Wrap(float fit, float maxWidth, float maxHeight) {
    spans_.clear();
    bool brokeWord = false;
    const auto n = static_cast<uint32_t>(chars_.size());
    uint32_t i = 0;
    // Running up to n inclusive gives text ending in a newline its last, empty line; otherwise
    // next = n + 1 ends the loop.
    while (i <= n) {
        const uint32_t first = i;
        uint32_t end = n, next = n + 1;
        bool wrapped = false;
        uint32_t breakEnd = 0, breakNext = 0;  // the last place the line may end, and where the next then starts
        bool canBreak = false;
        float width = 0.f;
        for (uint32_t j = first; j < n; ++j) {
            const Char& c = chars_[j];
            if (c.kind == Kind::Newline) {
                end = j;
                next = j + 1;
                break;
            }
            if (c.kind == Kind::Space) {
                // A break at the line's first character would leave nothing before it.
                if (j > first) {
                    breakEnd = j;
                    breakNext = j + 1;
                    canBreak = true;
                }
                // Spaces add width but never trigger a wrap themselves, so trailing ones may hang
                // past the edge.
                width += c.advance * fit;
                continue;
            }
            if (c.kind == Kind::Wide && j > first && chars_[j - 1].kind == Kind::Wide) {
                breakEnd = j;
                breakNext = j;
                canBreak = true;
            }
            const float advance = c.advance * fit;
            // The first character is accepted however wide, or the line would end where it began
            // and the loop would never advance. At width 100 with advances of 20, "aaa bbb"
            // overflows at the second b (120) and breaks at the space.
            if (maxWidth > 0.f && j > first && width + advance > maxWidth + kEpsilon) {
                wrapped = true;
                if (canBreak) {
                    end = breakEnd;
                    next = breakNext;
                } else {
                    // One word wider than the line: only a smaller fit can keep it whole.
                    brokeWord = true;
                    end = next = j;
                }
                break;
            }
            width += advance;
        }
        // The last line of text that ends in "\n" is an empty line of its own.
        if (first == n && !spans_.empty() && chars_[n - 1].kind != Kind::Newline) break;
        if (wrapped)
            while (next < n && chars_[next].kind == Kind::Space) ++next;
        Span s{first, end, 0.f, 0.f};
        uint32_t last = end;
        while (last > first && chars_[last - 1].kind == Kind::Space) --last;
        // Trailing spaces are left out of the width so they do not shift the centring, yet they
        // still count towards the line's size below.
        for (uint32_t k = first; k < last; ++k) s.width += chars_[k].advance * fit;
        for (uint32_t k = first; k < end; ++k) s.size = std::max(s.size, chars_[k].size);
        if (s.size == 0.f) {
            // A blank line is as tall as the text around its line break.
            s.size = chars_[end < n ? end : n - 1].size;
        }
        s.end = last;
        spans_.push_back(s);
        i = next;
    }
    // spans_ is complete even on failure, and Lay draws from it when the smallest fit fails too.
    if (brokeWord) return false;
    if (maxHeight <= 0.f) return true;
    float height = 0.f;
    for (const Span& s : spans_) height += s.size * fit * lineHeight_ / base_;
    return height <= maxHeight + kEpsilon;
}

}  // namespace eng::desktop
