#pragma once
// The renderer's back end: GL 3.3 core calls from a DrawList, nothing else. Shaders are
// written in the common subset of GLSL 330 and GLSL ES 3.00 (only the version line
// differs), so a browser build can share them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/DrawList.h"
#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/RichTextMarkup.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/TextLayout.h"

namespace eng::desktop {

struct DrawStats {
    int drawCalls = 0;
    int instances = 0;
};

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // A GL 3.3 core (or ES 3.0) context must be current. False with *why when the GL
    // programs cannot be made. Opened again after ForgetGpuObjects, it rebuilds everything
    // from what the CPU side keeps (mesh shapes, the glyph atlas's pixels, decoded sprites).
    bool Open(bool gles, std::string* why);
    // The context was lost or destroyed, and every GL object with it: forget their names
    // without a GL call. Drawing needs Open again.
    void ForgetGpuObjects();
    // Draws a frame into the current framebuffer of the given drawable size.
    DrawStats Draw(const DrawList& list, int drawableWidth, int drawableHeight);
    GlyphAtlas& glyphs() { return glyphs_; }
    SpriteCache& sprites() { return sprites_; }

private:
    struct UiVertex {
        float x, y, u, v;
        float r, g, b, a;
        float lx, ly, hw, hh;  // position within the box and the box's half size, canvas pixels
        float radius, mode;
    };
    void Warm(const DrawList& list);
    void WarmGlyphs(std::string_view text, bool bold);
    void DrawBackground(const DrawList& list, DrawStats& stats);
    void DrawMeshes(const DrawList& list, bool transparent, DrawStats& stats);
    void DrawShadows(const DrawList& list, DrawStats& stats);
    void DrawBillboards(const DrawList& list, DrawStats& stats);
    void DrawUi(const DrawList& list, DrawStats& stats);
    void AddUiQuad(const CanvasRect& r, glm::vec4 uv, glm::vec4 color, float radius, float mode, unsigned texture,
                   glm::vec2 boxHalf = glm::vec2(-1.f), glm::vec2 boxOffset = glm::vec2(0.f));
    void AddImage(const UiItem& item);
    void AddText(const UiItem& item);
    // Draws the glyphs of layout_ in their runs' colours, each with its baked outline.
    void AddTextRuns();
    void FlushUi(DrawStats& stats);

    void UseDepthRange();

    bool open_ = false;
    bool gles_ = false;
    // A software rasteriser fills a cleared depth buffer pixel by pixel, as dear as the
    // drawing itself. There, frames alternate between two halves of the depth range, each
    // half in front of the other's values, so a frame whose backdrop wrote every pixel
    // leaves the next one a depth buffer that needs no clear.
    bool softwareGl_ = false;
    bool depthFlipped_ = false;
    bool depthWritten_ = false;  // the last frame wrote depth at every pixel of the canvas
    Viewport lastViewport_;
    // uiProgram_ draws the canvas's pictures and glyphs, uiShapeProgram_ its boxes and rings.
    unsigned meshProgram_ = 0, shadowProgram_ = 0, billboardProgram_ = 0, uiProgram_ = 0, uiShapeProgram_ = 0, skyProgram_ = 0;
    std::array<unsigned, kShapeCount> shapeVao_{}, shapeVbo_{};
    std::array<int, kShapeCount> shapeVertices_{};
    unsigned instanceVbo_ = 0, shadowVao_ = 0, shadowVbo_ = 0, billboardVao_ = 0, billboardVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, skyVao_ = 0, whiteTexture_ = 0;
    size_t instanceCapacity_ = 0, shadowCapacity_ = 0, billboardCapacity_ = 0, uiCapacity_ = 0;
    std::vector<UiVertex> uiVertices_;
    std::vector<float> shadowData_, billboardData_;
    unsigned uiTexture_ = 0;
    const CanvasRect* uiTurn_ = nullptr;  // the turned item being added, if it is turned
    bool uiShape_ = true;  // the pending canvas quads are shapes
    int pendingFlushes_ = 0;
    std::vector<TextRun> runs_;
    // Sprites a changed hierarchy holds but has not shown yet: decoded on a worker from the
    // next frame on, so a screen's whole art never holds up the frame it first appears in.
    std::vector<std::string> warmSprites_;
    TextLayout layout_;
    GlyphAtlas glyphs_;
    SpriteCache sprites_;
    bool textReady_ = false;
};

}  // namespace eng::desktop
