#pragma once
// Where the portrait canvas sits in a window of any shape: the largest rectangle of the
// canvas's aspect centred in the drawable, with bars on the two free sides. Pointer
// positions arrive in window points (top-left origin) and are mapped into canvas pixels
// (bottom-left origin), the space the game's input and UI use.
#include <glm/glm.hpp>
#include <optional>

namespace eng::desktop {

inline constexpr int kCanvasWidth = 1080;
inline constexpr int kCanvasHeight = 1920;

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;  // drawable pixels, bottom-left origin (as glViewport)
    bool operator==(const Viewport&) const = default;
};

// The canvas's rectangle inside a drawable of the given size; empty when the drawable is.
Viewport Letterbox(int drawableWidth, int drawableHeight, int canvasWidth = kCanvasWidth,
                   int canvasHeight = kCanvasHeight);

// A window point (top-left origin, window points, which differ from drawable pixels on
// HiDPI screens) in canvas pixels; none when it falls on a bar.
std::optional<glm::vec2> WindowToCanvas(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                                        int canvasWidth = kCanvasWidth, int canvasHeight = kCanvasHeight);
// The canvas pixel nearest to a window point: the point itself inside the canvas, the
// canvas's edge beside a bar; none only when the window or the drawable is empty.
std::optional<glm::vec2> WindowToNearestCanvas(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                                               int canvasWidth = kCanvasWidth, int canvasHeight = kCanvasHeight);

// The default window: portrait 9:16 at eight ninths of the screen's height (540x960 on
// a 1080p screen), never larger than the usable screen area and never below a playable minimum.
glm::ivec2 DefaultWindowSize(glm::ivec2 usableScreen);
inline constexpr glm::ivec2 kMinWindowSize{180, 320};

}  // namespace eng::desktop
