/*
 * Turns marked-up text into runs of one style in a single pass, without copying characters: each
 * run is a view into the caller's string, which must outlive the runs. ParseRichText keeps a fixed
 * stack of styles whose top applies to the text being read. A recognised tag first flushes the
 * text before it, then pushes or pops a style; one that is not recognised changes nothing and
 * stays in the current run. ParseColor and Hex decode colour values and report failure through an
 * empty optional.
 */
#include "platform/desktop/RichTextMarkup.h"

#include <array>
#include <charconv>
#include <optional>
#include "platform/FloatChars.h"

namespace eng::desktop {

namespace {

// Slot 0 holds the base style, which leaves room for 15 open tags.
constexpr size_t kMaxDepth = 16;

std::optional<int> Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Accepts a value with or without double quotes round it. Names must match exactly, in lower case.
std::optional<glm::vec4> ParseColor(std::string_view v) {
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
    struct Named {
        std::string_view name;
        glm::vec4 color;
    };
    static constexpr Named kNames[] = {
        {"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},          {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},     {"blue", {0, 0, 1, 1}},           {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Named& n : kNames)
        if (v == n.name) return n.color;
    if (v.empty() || v.front() != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
    // Alpha starts at 1 and is overwritten only by a fourth digit pair: "#FF8000" gives 1, 0.502,
    // 0 and alpha 1.
    glm::vec4 c(1.f);
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        const auto hi = Hex(v[1 + i * 2]), lo = Hex(v[2 + i * 2]);
        if (!hi || !lo) return std::nullopt;
        c[static_cast<int>(i)] = static_cast<float>(*hi * 16 + *lo) / 255.f;
    }
    return c;
}

struct Style {
    glm::vec4 color;
    float size;
    bool bold, italic;
    char tag;  // which tag opened it: c, s, b, i
};

}  // namespace

void ParseRichText(std::string_view text, glm::vec4 baseColor, float baseSize, std::vector<TextRun>& out) {
    out.clear();
    std::array<Style, kMaxDepth> stack{};
    size_t depth = 0;
    stack[0] = {baseColor, baseSize, false, false, 0};
    size_t runStart = 0;
    // Emits the text since runStart in the style on top of the stack, so it must run before a push
    // or pop. Adjacent tags leave nothing between them and add no empty run.
    auto flush = [&](size_t end) {
        if (end <= runStart) return;
        const Style& s = stack[depth];
        const std::string_view piece = text.substr(runStart, end - runStart);
        // Merge with the previous run when nothing changed, so markup-free text stays one run.
        if (!out.empty()) {
            TextRun& prev = out.back();
            if (prev.text.data() + prev.text.size() == piece.data() && prev.color == s.color && prev.size == s.size &&
                prev.bold == s.bold && prev.italic == s.italic) {
                prev.text = std::string_view(prev.text.data(), prev.text.size() + piece.size());
                return;
            }
        }
        out.push_back({piece, s.color, s.size, s.bold, s.italic});
    };
    // With the stack full, the new style replaces the top one instead of writing past the array.
    auto push = [&](Style s) {
        if (depth + 1 < kMaxDepth) stack[++depth] = s;
        else stack[depth] = s;
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i);
        // A '<' with no '>' after it ends the scan; the last flush keeps the rest as plain text.
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = false;
        // Starting from the current style lets nested tags add up: a size inside bold stays bold.
        Style next = stack[depth];
        if (tag == "b" || tag == "i") {
            next.tag = tag[0];
            (tag == "b" ? next.bold : next.italic) = true;
            flush(i);
            push(next);
            handled = true;
        } else if (tag.starts_with("color=")) {
            if (auto c = ParseColor(tag.substr(6))) {
                next.color = *c;
                // Fading the base colour fades coloured text too: a tag alpha of 0.5 over a base
                // of 0.5 gives 0.25. The base's alpha is used, not the enclosing tag's, so nested
                // colours do not fade one another.
                next.color.a *= baseColor.a;
                next.tag = 'c';
                flush(i);
                push(next);
                handled = true;
            }
        } else if (tag.starts_with("size=")) {
            std::string_view num = tag.substr(5);
            if (num.ends_with("px")) num.remove_suffix(2);
            float size = 0.f;
            const auto [end, ec] = FromChars(num.data(), num.data() + num.size(), size);
            // The number must use up the whole value, so "36px" passes once its suffix is off, but
            // "50%" is rejected and the tag stays as text.
            if (ec == std::errc() && end == num.data() + num.size() && size > 0.f && size < 1000.f) {
                next.size = size;
                next.tag = 's';
                flush(i);
                push(next);
                handled = true;
            }
        } else if (tag == "/b" || tag == "/i" || tag == "/color" || tag == "/size") {
            const char want = tag == "/color" ? 'c' : tag == "/size" ? 's' : tag[1];
            // Only the innermost open tag can be closed. In "<b><i>x</b>" the top is 'i', so
            // "</b>" stays in the text, and "x</b>" comes out bold and italic.
            if (depth > 0 && stack[depth].tag == want) {
                flush(i);
                --depth;
                handled = true;
            }
        }
        // The next run starts after the tag, which drops its characters from the output. In
        // "a<b>c</b>d" runStart goes from 0 to 4 to 9, giving "a", a bold "c" and "d".
        if (handled) runStart = close + 1;
        i = close + 1;
    }
    // Emits the text after the last recognised tag; a tag left open applies up to the end.
    flush(text.size());
}

}  // namespace eng::desktop
