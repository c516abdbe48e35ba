#pragma once
// The rich-text markup the screens write: <color=#RRGGBB> or <color=#RRGGBBAA> (or a few
// colour names), <size=N> in canvas pixels, <b> and <i> (parsed; drawn upright for now),
// each closed by its </tag>. Tags
// nest; a tag that is not one of these, or is malformed, stays in the text as written.
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace eng::desktop {

struct TextRun {
    std::string_view text;  // into the parsed string
    glm::vec4 color{1.f};
    float size = 36.f;
    bool bold = false;
    bool italic = false;
};

// Splits `text` into runs of one style; `out` is cleared first and reuses its storage.
// Nesting deeper than the style stack's room keeps the innermost style it could hold.
void ParseRichText(std::string_view text, glm::vec4 baseColor, float baseSize, std::vector<TextRun>& out);

}  // namespace eng::desktop
