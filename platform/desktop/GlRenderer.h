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
    // programs of a first frame cannot be made; the others are made after the first frame
    // shown, or when a frame first needs one. Opened again after ForgetGpuObjects, it rebuilds everything
    // from what the CPU side keeps (mesh shapes, the glyph atlas's pixels, decoded sprites).
    bool Open(bool gles, std::string* why);
    // The context was lost or destroyed, and every GL object with it: forget their names
    // without a GL call. Drawing needs Open again.
    void ForgetGpuObjects();
    // Draws a frame into the current framebuffer of the given drawable size.
    DrawStats Draw(const DrawList& list, int drawableWidth, int drawableHeight);
    // After a frame is presented, in the time left before the next one: what the next frame
    // would make first (a program and its shader variant, the finished art's uploads) is
    // made now, so that frame only draws. A caller that never calls it gets the same frames,
    // each making its own.
    void BetweenFrames();
    GlyphAtlas& glyphs() { return glyphs_; }
    // Frames drawn after the first one before the canvas's own picture, glyph and shape
    // programs are made (three seconds at 60 frames a second); until then the first frame's
    // program draws pictures and glyphs.
    static constexpr int kSplitCanvasAfterFrames = 180;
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
    void UseMeshProgram(const SceneView& scene);
    void DrawShadows(const DrawList& list, DrawStats& stats);
    void DrawBillboards(const DrawList& list, DrawStats& stats);
    void DrawUi(const DrawList& list, DrawStats& stats);
    // A texture of 0 draws with the sprite already bound: glyphs sample the atlas's own unit.
    void AddUiQuad(const CanvasRect& r, glm::vec4 uv, glm::vec4 color, float radius, float mode, unsigned texture,
                   glm::vec2 boxHalf = glm::vec2(-1.f), glm::vec2 boxOffset = glm::vec2(0.f));
    void AddImage(const UiItem& item);
    // A plain box: drawn whole by the shape program, or when large its middle by the flat
    // program and a rim of kFlatRimPixels by the shape program, the same pixels either way.
    void AddBox(const CanvasRect& r, glm::vec4 color);
    bool FlatReady() const { return flatState_ == LateState::Ready; }
    static constexpr float kFlatRimPixels = 4.f, kFlatMinPixels = 64.f * 64.f;
    void AddText(const UiItem& item);
    // Draws the glyphs of layout_ in their runs' colours, each with its baked outline.
    void AddTextRuns();
    // Uploads the frame's canvas quads and draws them, one call per batch.
    void DrawUiBatches(DrawStats& stats);

    // Meshes are cut off behind the scene's view-filling backdrop (desktop GL only: ES 3.0
    // has no clip distances, and there the depth test alone hides what lies behind).
    void SetCoverClipping(bool on);
    // Makes what a first frame can do without (the sparkle and plain-backdrop programs,
    // the glyphs of counters and captions) once; true when those programs can draw.
    bool PrepareLate();
    // The canvas's own programs for glyphs and pictures, made after the first frame, one a
    // frame; true when it made one.
    bool PrepareSplitUi();
    // The canvas's shape program, made once when first needed; true when it can draw.
    bool PrepareShapes();
    // The canvas's flat fill, made once, the piece after the sparkle and backdrop programs;
    // true when it can draw.
    bool PrepareFlat();
    // What the next frame makes before it draws, made by that frame or, ahead of it, between
    // frames; true when it made a program.
    bool PrepareNextPiece();
    // Has the software rasteriser compile the variant a canvas program draws with (blending,
    // no depth test, the textures of its kind bound) by a draw that covers no pixel.
    void CompileCanvasVariant(unsigned program, bool picture);
    void CompileSparkVariant();
    // One draw of `program` from `vao` (a triangle, or six corners of `instances`) in the
    // frame's states for it, under an empty scissor: its variant is compiled, no pixel filled.
    void DrawNothing(unsigned program, unsigned vao, bool depthTested, int instances);

    bool open_ = false;
    enum class LateState { Pending, Ready, Failed };
    LateState lateState_ = LateState::Pending, splitState_ = LateState::Pending, shapeState_ = LateState::Pending,
              flatState_ = LateState::Pending;
    bool shownFrame_ = false;
    // The next frame's piece was made between frames already; the art is uploaded there.
    bool pieceAhead_ = false, uploadsBetweenFrames_ = false;
    bool sparkVariantMade_ = false;
    int framesShown_ = 0;  // since the first frame was shown, up to kSplitCanvasAfterFrames
    bool gles_ = false;
    bool softwareGl_ = false;  // llvmpipe or softpipe: the rasteriser runs on the CPU
    // uiProgram_ draws the canvas's pictures, uiGlyphProgram_ its text, uiShapeProgram_ its
    // boxes and rings, uiFlatProgram_ the middles of its large boxes; uiFirstProgram_ the
    // pictures and text of the first frame.
    unsigned meshProgram_ = 0, billboardProgram_ = 0, uiFirstProgram_ = 0, uiProgram_ = 0, uiGlyphProgram_ = 0,
             uiShapeProgram_ = 0, uiFlatProgram_ = 0, skyProgram_ = 0;
    // Each batch's instances go to a buffer of their own, drawn through a VAO that never
    // changes after it is made: re-pointing a VAO's arrays between draws makes Mesa lay them
    // out anew, and the software rasteriser then compiles the mesh shader a second time.
    // Slot k of a shape serves the frame's k-th batch of that shape.
    struct BatchSlot {
        unsigned vao = 0, instances = 0;
        size_t capacity = 0;
    };
    BatchSlot& NextBatchSlot(size_t shape);
    std::array<std::vector<BatchSlot>, kShapeCount> batchSlots_;
    std::array<size_t, kShapeCount> slotsUsed_{};
    std::array<unsigned, kShapeCount> shapeVbo_{};
    std::array<int, kShapeCount> shapeVertices_{};
    unsigned shadowVao_ = 0, shadowVbo_ = 0, discVbo_ = 0, billboardVao_ = 0, billboardVbo_ = 0;
    unsigned cornerVbo_ = 0;  // the billboards' and the sky's quad corners
    int discVertices_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, skyVao_ = 0, whiteTexture_ = 0;
    size_t shadowCapacity_ = 0, billboardCapacity_ = 0, uiCapacity_ = 0;
    // Uniform locations, looked up for the program named in *UniformsOf_ (0: not yet): a
    // program's locations never change, and a new context makes new programs.
    struct MeshUniforms {
        int viewProj = -1, view = -1, lightDir = -1, sky = -1, ground = -1, sun = -1, fog = -1, fogColor = -1,
            coverPlanes = -1;
    };
    struct BillboardUniforms {
        int viewProj = -1, right = -1, up = -1;
    };
    MeshUniforms meshUniforms_;
    BillboardUniforms billboardUniforms_;
    unsigned meshUniformsOf_ = 0, billboardUniformsOf_ = 0;
    std::vector<UiVertex> uiVertices_;
    std::vector<MeshInstance> shadowInstances_;
    // A run of the frame's canvas quads drawn in one call: shapes, glyphs, or pictures of one texture.
    struct UiBatch {
        uint32_t first = 0, count = 0;  // a range of uiVertices_
        unsigned texture = 0;           // the picture's; 0 for shapes and glyphs
        bool shape = false, glyphs = false, flat = false;
    };
    std::vector<UiBatch> uiBatches_;
    const CanvasRect* uiTurn_ = nullptr;  // the turned item being added, if it is turned
    float uiScale_ = 1.f;                 // screen pixels per canvas pixel this frame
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
