#pragma once
// One frame as plain data: what the front end found in the world and the GL back end
// draws. Nothing here points at GL; lists are cleared, never shrunk, so a steady frame
// reuses their storage and allocates nothing.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/Presentation.h"

namespace eng::desktop {

inline constexpr int kShapeCount = 7;  // MeshShape values

struct MeshInstance {
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
};

// Instances of one shape and one material, drawn with one instanced call.
struct MeshBatch {
    MeshShape shape = MeshShape::Box;
    const Material* material = nullptr;
    bool transparent = false;
    bool mirrored = false;          // the instances' transforms turn the winding over
    bool trimmed = false;           // cut by SceneView::trimPlane instead of the cover planes
    uint32_t first = 0, count = 0;  // a range of DrawList::instances
    float nearest = 0.f;            // the distance of the nearest instance's centre along the view
};

// A soft dark disc on the ground under a unit or a pickup.
struct BlobShadow {
    glm::vec3 center{0.f};
    float radius = 0.4f;
    float strength = 0.35f;
};

// A soft spark facing the camera, or a streak of them: a spark drawn along a segment from
// position - span to position + span (an arc of an electric floor is a few streaks).
// Laid out as the back end's instance buffer reads it.
struct Billboard {
    glm::vec3 position{0.f};
    float size = 0.1f;  // the spark's radius
    glm::vec4 color{1.f};
    glm::vec3 span{0.f};
};

// A piece of the canvas in canvas pixels (bottom-left origin, 1080x1920). A turned UI
// object (a roulette's needle) keeps its size along its own axes: axisX and axisY are
// where its x and y point on the canvas (unit vectors, mirrored when the object is seen
// from behind). Drawing and hit-testing both go through them, so a click lands on the
// picture as drawn.
struct CanvasRect {
    glm::vec2 center{0.f};
    glm::vec2 size{0.f};
    glm::vec2 axisX{1.f, 0.f}, axisY{0.f, 1.f};
    // A canvas point in the rectangle's own frame, its centre at the origin.
    glm::vec2 Local(glm::vec2 p) const {
        const glm::vec2 d = p - center;
        return {glm::dot(d, axisX), glm::dot(d, axisY)};
    }
    // A point of the rectangle's own frame on the canvas.
    glm::vec2 Place(glm::vec2 local) const { return center + axisX * local.x + axisY * local.y; }
    bool Turned() const { return axisX != glm::vec2(1.f, 0.f) || axisY != glm::vec2(0.f, 1.f); }
    bool Contains(glm::vec2 p) const {
        const glm::vec2 d = glm::abs(Local(p));
        return d.x <= size.x * 0.5f && d.y <= size.y * 0.5f;
    }
};

enum class UiKind : uint8_t { Box, Sprite, Text, RichText };

struct UiItem {
    UiKind kind = UiKind::Box;
    CanvasRect rect;
    glm::vec4 color{1.f};
    const Sprite* sprite = nullptr;     // Sprite: the picture to load by its path
    Image::Type imageType = Image::Type::Simple;
    float fill = 1.f;
    const std::string* text = nullptr;  // Text/RichText: the component's own string, valid this frame
    float fontSize = 36.f;              // canvas pixels, scale included
    bool pressed = false;               // a button held down under the pointer
    bool focused = false;               // the control a pad's south button would press
};

// A button where it was drawn this frame, for hit-testing with the same rectangle.
// Pictures that are raycast targets (Graphic::raycastTarget) catch the pointer for their
// own button (or the button they are part of), and otherwise block what lies below; the
// others let it through. Texts are transparent to the pointer unless they belong to a
// button.
struct UiHit {
    CanvasRect rect;
    Button* button = nullptr;
    bool blocks = false;
};

struct SceneView {
    bool valid = false;  // a main camera was found
    glm::mat4 view{1.f}, projection{1.f};
    glm::vec3 cameraPosition{0.f}, cameraForward{0.f, 0.f, 1.f}, cameraRight{1.f, 0.f, 0.f}, cameraUp{0.f, 1.f, 0.f};
    glm::vec4 background{0.4f, 0.6f, 0.9f, 1.f};
    glm::vec3 lightDirection{0.f, -1.f, 0.f};  // towards which the light travels
    glm::vec3 skyAmbient{0.6f}, groundAmbient{0.3f}, sunColor{0.8f};
    glm::vec3 fogColor{1.f};
    float fogNear = 30.f, fogFar = 160.f;  // distances along the view
    // An opaque flat shape (the backdrop) fills the whole view, so no pixel of the
    // canvas keeps the clear colour and the clear may use the bars' colour everywhere.
    bool covered = false;
    // The planes of up to two such shapes, in world space: a point p lies in front of one
    // when dot(plane.xyz, p) + plane.w >= 0. What lies behind either is hidden at every
    // pixel, so shapes are cut off there instead of being drawn and then covered (the land
    // that runs on behind the leaning sky). The default plane has everything in front.
    static constexpr int kCoverPlanes = 2;
    glm::vec4 coverPlanes[kCoverPlanes] = {{0.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 0.f, 1.f}};
    // Where opaque flat ground lies in front of the view-filling shape (the land before the
    // sky), the shape is hidden wherever it runs on behind that ground: its batch (the
    // trimmed one) is cut off at this plane, same convention, so only the part that shows
    // (the sky above the horizon) is rasterised.
    glm::vec4 trimPlane{0.f, 0.f, 0.f, 1.f};
};

// A label whose glyphs the back end should have ready before it first shows.
struct WarmText {
    const std::string* text = nullptr;  // valid this frame
    bool rich = false;                  // markup to parse (else a plain label, drawn bold)
};

struct DrawList {
    SceneView scene;
    std::vector<MeshInstance> instances;  // grouped by batch
    std::vector<MeshBatch> batches;       // opaque first, then transparent
    std::vector<BlobShadow> shadows;
    std::vector<Billboard> billboards;
    std::vector<UiItem> ui;               // in drawing order, back to front
    std::vector<UiHit> hits;              // in drawing order; the last one containing a point is on top
    // Only on frames where the hierarchy changed: the sprites and texts of every picture
    // and label the screens hold, shown or not, so art and glyphs are loaded as a screen
    // is built rather than when a popup first opens in the middle of play.
    std::vector<const Sprite*> warmSprites;
    std::vector<WarmText> warmTexts;
    bool pausedOverlay = false;
    const std::string* notice = nullptr;

    void Clear() {
        scene = {};
        instances.clear();
        batches.clear();
        shadows.clear();
        billboards.clear();
        ui.clear();
        hits.clear();
        warmSprites.clear();
        warmTexts.clear();
        pausedOverlay = false;
        notice = nullptr;
    }
    // The topmost interactable button under a canvas point, or none.
    Button* HitTest(glm::vec2 canvasPoint) const;
};

}  // namespace eng::desktop
