#pragma once
// The renderer's front end: walks the world's presentation state, read-only, once per
// frame and fills a DrawList: mesh instances batched by shape and material, blob shadows
// under animated units, particle billboards from each effect's play state, the animator
// states as procedural motion, and the canvas's pictures, texts and button rectangles.
// It never calls GL, so tests run it headless.
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/Object.h"
#include "platform/desktop/DrawList.h"

namespace eng {
class World;
}

namespace eng::desktop {

struct FrameState {
    float aspect = 9.f / 16.f;         // the canvas's width over height
    const Button* pressed = nullptr;   // held down under the pointer
    bool showFocus = false;            // a pad is in use: mark the focused control
    bool paused = false;
    const std::string* notice = nullptr;  // a line the player must read once, drawn on top
};

class SceneCollector {
public:
    void Collect(World& world, const FrameState& state, DrawList& out);
    // Adds the meshes of `world` under `root` to a list collected from another world, drawn
    // after everything else with their opacity times `alpha` (a ghost run beside the player).
    void CollectGhost(World& world, const Transform* root, float alpha, DrawList& out);
    // What a pad's south button presses: the largest interactable button on screen in the
    // last collected frame (the one obvious action of every screen), or none.
    Button* FocusedButton(const World& world) const;
    // Moves the focus to the next (+1) or previous (-1) control in reading order: top to
    // bottom, then left to right, wrapping around.
    void MoveFocus(const World& world, int step);
    // How often the component lists and what lies above their entries were gathered again
    // (objects, components or parents changed; switching objects on or off does not count).
    uint64_t refreshes() const { return refreshes_; }

private:
    // True when the hierarchy changed since the last frame (the art is listed again).
    bool Refresh(World& world);
    void Relink(const Presentation& p, bool listsChanged);
    // What a graphic is drawn as, and whether a component is a button.
    enum : uint8_t { kOtherKind, kImageKind, kTextKind, kRichTextKind, kButtonKind };
    uint8_t KindOf(const Component* c);
    Button* ButtonOf(const GameObject& go);
    void CollectWarm(DrawList& out) const;
    void CollectCamera(DrawList& out, float aspect);
    void CollectMeshes(DrawList& out);
    void CollectShadows(DrawList& out);
    void CollectParticles(DrawList& out);
    void CollectUi(const FrameState& state, DrawList& out);

    struct Sorted {
        uint64_t key;
        uint32_t index;
        float depth;  // of the centre along the view
        float front;  // of the nearest point of the bounding sphere
    };
    uint64_t version_ = 0;
    uint64_t refreshes_ = 0;
    uint64_t listsVersion_ = 0;
    uint64_t structureVersion_ = 0;
    const World* world_ = nullptr;
    std::vector<MeshRenderer*> renderers_;
    std::vector<int32_t> rendererAnimator_;  // index into animators_, or -1
    std::vector<Animator*> animators_;
    struct AnimatorOwner {
        const GameObject* object;
        int32_t index;  // into animators_
    };
    std::vector<AnimatorOwner> animatorOwners_;  // by object
    std::vector<glm::mat4> animatorMotion_;  // per frame: world-space motion of the subtree
    std::vector<ParticleSystem*> particles_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Graphic*> graphics_;
    std::vector<Button*> graphicButton_;  // the nearest button at or above each graphic
    std::vector<uint8_t> graphicKind_;    // of each graphic
    struct KnownType {
        const std::type_info* type;
        uint8_t kind;
    };
    std::vector<KnownType> knownTypes_;
    std::vector<Sorted> sorted_;
    std::vector<MeshInstance> unsorted_;
    std::vector<const Material*> unsortedMaterial_;
    struct Flat {
        glm::mat4 model;
        MeshShape shape;
        uint32_t at;  // into sorted_
    };
    std::vector<Flat> flats_;  // per frame: the opaque flat shapes
    std::vector<Button*> lastButtons_;
    Ref<Button> focus_;
    Camera* uiCamera_ = nullptr;
    Camera* mainCamera_ = nullptr;
};

// The canvas rectangle of a UI object as drawn: its transform's position seen by the UI
// camera, its RectTransform's size (a default label box without one) scaled by the
// transform, moved by its anchor within its parent's rectangle.
CanvasRect CanvasRectOf(const Component& c, const Camera& uiCamera);

// The procedural motion of an animator state at a state time, about the unit's own origin.
glm::mat4 AnimatorMotion(const std::string& state, float stateTime);

}  // namespace eng::desktop
