#include "platform/desktop/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace eng::desktop {

Viewport Letterbox(int dw, int dh, int cw, int ch) {
    if (dw <= 0 || dh <= 0 || cw <= 0 || ch <= 0) return {};
    // Compare in integers so that an exact fit never leaves a one-pixel bar from rounding.
    const long long wide = static_cast<long long>(dw) * ch, tall = static_cast<long long>(dh) * cw;
    Viewport v;
    if (wide >= tall) {  // bars left and right
        v.height = dh;
        v.width = std::max(1, static_cast<int>(std::lround(static_cast<double>(dh) * cw / ch)));
        v.x = (dw - v.width) / 2;
    } else {  // bars above and below
        v.width = dw;
        v.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(dw) * ch / cw)));
        v.y = (dh - v.height) / 2;
    }
    return v;
}

namespace {
// The point as a fraction of the canvas (0 to 1 across it, from its bottom-left corner,
// beyond those on a bar); none when the window or the drawable is empty.
std::optional<glm::vec2> CanvasFraction(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize, int cw, int ch) {
    if (windowSize.x <= 0 || windowSize.y <= 0) return std::nullopt;
    const Viewport v = Letterbox(drawableSize.x, drawableSize.y, cw, ch);
    if (v.width <= 0) return std::nullopt;
    const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(windowSize);
    const float px = p.x * scale.x;
    const float pyUp = static_cast<float>(drawableSize.y) - p.y * scale.y;
    return glm::vec2((px - static_cast<float>(v.x)) / static_cast<float>(v.width),
                     (pyUp - static_cast<float>(v.y)) / static_cast<float>(v.height));
}
}  // namespace

std::optional<glm::vec2> WindowToCanvas(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize, int cw, int ch) {
    const auto f = CanvasFraction(p, windowSize, drawableSize, cw, ch);
    if (!f || f->x < 0.f || f->x > 1.f || f->y < 0.f || f->y > 1.f) return std::nullopt;
    return *f * glm::vec2(static_cast<float>(cw), static_cast<float>(ch));
}

std::optional<glm::vec2> WindowToNearestCanvas(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize, int cw, int ch) {
    const auto f = CanvasFraction(p, windowSize, drawableSize, cw, ch);
    if (!f) return std::nullopt;
    return glm::clamp(*f, 0.f, 1.f) * glm::vec2(static_cast<float>(cw), static_cast<float>(ch));
}

glm::ivec2 DefaultWindowSize(glm::ivec2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return {540, 960};
    // Eight ninths of the height: 960 of a 1080-pixel screen leaves room for panels.
    int h = std::max(std::min(kMinWindowSize.y, screen.y), screen.y * 8 / 9);
    int w = h * 9 / 16;
    if (w > screen.x) {
        w = screen.x;
        h = w * 16 / 9;
    }
    return {std::max(1, w), std::max(1, h)};
}

}  // namespace eng::desktop
