#include "platform/desktop/SceneCollector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string_view>
#include <typeinfo>

#include "platform/BitHash.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/desktop/Letterbox.h"

namespace eng::desktop {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr glm::vec2 kDefaultLabelSize{600.f, 90.f};
constexpr size_t kMaxBillboardsPerEffect = 160;
// A live floor's arcs: how many at most per effect, and how high over the effect (which
// sits half a unit below its tile) the tile's top lies.
constexpr size_t kMaxArcsPerEffect = 14;
constexpr float kElectricTop = 0.8f;
// A batch's sort key: transparency (bit 63), shape (56 to 62), mirroring (55), the trimmed
// cover (54), the material's address below.
constexpr uint64_t kTrimmedBit = 1ULL << 54;
constexpr uint64_t kMaterialBits = kTrimmedBit - 1;

glm::vec4 Vec(Color c) { return {c.r, c.g, c.b, c.a}; }

float Unit(uint32_t h) { return static_cast<float>(h & 0xffffffU) / static_cast<float>(0x1000000); }

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

enum class FxLook { Burst, Dust, Sparkle, Firework, Snow, Electric, Ice };

FxLook LookOf(std::string_view name) {
    if (Contains(name, "Snow")) return FxLook::Snow;
    if (Contains(name, "Dust")) return FxLook::Dust;
    if (Contains(name, "Firework")) return FxLook::Firework;
    if (Contains(name, "Crackle") || Contains(name, "Warning") || Contains(name, "Strike") || Contains(name, "Elec"))
        return FxLook::Electric;
    if (Contains(name, "Freeze") || Contains(name, "Ice")) return FxLook::Ice;
    if (Contains(name, "Gain") || Contains(name, "Hit") || Contains(name, "Coin")) return FxLook::Sparkle;
    return FxLook::Burst;
}

glm::vec3 RandomDirection(uint32_t h) {
    const float z = Unit(MixBits(h)) * 2.f - 1.f, a = Unit(MixBits(h + 1)) * 2.f * kPi;
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

// Storage that must grow takes twice what is needed, so a hierarchy that changes by a
// few objects in the middle of play reuses it instead of asking the heap again.
template <class V>
void ReserveFor(V& v, size_t n) {
    if (n > v.capacity()) v.reserve(n * 2);
}

bool ActiveAndEnabled(const Behaviour* b) { return b && b->IsAlive() && b->isActiveAndEnabled(); }

// Whether a flat unit shape (a quad or a plane) drawn with this model fills the whole
// view, and if so how far along the view its farthest corner lies. Conservative: every
// corner must lie within the clip range, so depth clipping cannot cut a hole, and the
// projected outline must hold the four corners of the view.
bool FillsView(MeshShape shape, const glm::mat4& view, const glm::mat4& viewProj, const glm::mat4& model, float* farthest) {
    const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    glm::vec2 p[4];
    *farthest = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 c = corners[i];
        const glm::vec4 world = model * (shape == MeshShape::Quad ? glm::vec4(c.x, c.y, 0.f, 1.f) : glm::vec4(c.x, 0.f, c.y, 1.f));
        const glm::vec4 clip = viewProj * world;
        if (clip.w <= 1e-6f || std::abs(clip.z) > clip.w) return false;
        p[i] = glm::vec2(clip) / clip.w;
        *farthest = std::max(*farthest, (view * world).z);
    }
    float turn = 0.f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 edge = p[(i + 1) % 4] - p[i];
        for (glm::vec2 v : {glm::vec2(-1.f, -1.f), glm::vec2(1.f, -1.f), glm::vec2(1.f, 1.f), glm::vec2(-1.f, 1.f)}) {
            const glm::vec2 d = v - p[i];
            const float cross = edge.x * d.y - edge.y * d.x;
            if (turn == 0.f) turn = cross > 0.f ? 1.f : -1.f;
            if (cross * turn <= 0.f) return false;
        }
    }
    return true;
}

// The plane of a flat unit shape drawn with this model, facing the viewer. It lies a little
// behind the shape, so the shape itself and what touches it from behind stay whole and
// the depth test sorts them out as before.
glm::vec4 PlaneOf(MeshShape shape, const glm::mat4& model, glm::vec3 viewer) {
    constexpr float kSlack = 0.01f;
    const glm::vec3 flatNormal = shape == MeshShape::Quad ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
    glm::vec3 n = glm::normalize(glm::transpose(glm::inverse(glm::mat3(model))) * flatNormal);
    const glm::vec3 at(model[3]);
    if (glm::dot(n, viewer - at) < 0.f) n = -n;
    return {n, kSlack - glm::dot(n, at)};
}

// Cuts a convex polygon (points of one plane, in order) down to where a linear function of
// the point is at least zero. Every cut adds at most one corner.
template <class Side>
int KeepWhere(glm::vec3* p, int n, Side side) {
    constexpr int kMax = 9;
    glm::vec3 out[kMax];
    int m = 0;
    for (int i = 0; i < n && m + 2 <= kMax; ++i) {
        const glm::vec3 a = p[i], b = p[(i + 1) % n];
        const float sa = side(a), sb = side(b);
        if (sa >= 0.f) out[m++] = a;
        if ((sa >= 0.f) != (sb >= 0.f)) out[m++] = a + (b - a) * (sa / (sa - sb));
    }
    for (int i = 0; i < m; ++i) p[i] = out[i];
    return m;
}

// The plane at which the view-filling flat shape `cover` may be cut off because a strip of
// opaque flat pieces lies in front of it at every pixel of the view where it runs on behind
// their plane (the sky behind the land); false when no such strip is found. Only for an
// orthographic view, where every pixel looks along the same direction. Conservative: the
// part cut off, seen along the view and within it, must fall inside the pieces laid end to
// end (equal, turned alike, edge to edge within a fraction of a pixel), each point of it in
// the depth range, so no pixel of the canvas is left unpainted.
template <class Flats>
bool TrimPlane(const glm::mat4& cover, MeshShape coverShape, size_t coverAt, const Flats& flats, const glm::mat4& viewProj,
               glm::vec3 forward, glm::vec4* trim) {
    // A little behind the ground, as a cover plane lies behind its shape: the pixels where
    // the two meet keep both, and the depth test sorts them out as before.
    constexpr float kSlack = 0.01f, kJoin = 1e-4f, kInside = 1e-4f;
    const glm::vec2 unit[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (size_t f = 0; f < flats.size(); ++f) {
        if (flats[f].at == coverAt) continue;
        const glm::mat4& ground = flats[f].model;
        const MeshShape groundShape = flats[f].shape;
        // The flat shapes' own axes: a plane lies in its x and z, a quad in its x and y.
        const int across = 0, along = groundShape == MeshShape::Quad ? 1 : 2, up = groundShape == MeshShape::Quad ? 2 : 1;
        glm::vec3 n = glm::normalize(glm::transpose(glm::inverse(glm::mat3(ground)))[up]);
        const float facing = glm::dot(n, forward);
        if (std::abs(facing) < 1e-3f) continue;  // seen edge on, it hides nothing
        if (facing > 0.f) n = -n;                // towards the viewer
        const glm::vec3 at(ground[3]);
        const glm::vec4 plane(n, kSlack - glm::dot(n, at));
        // The pieces in line with this one, in its own units: the strip they make runs
        // along one of its axes, from lo to hi, half a unit either side across it.
        const glm::mat4 toGround = glm::inverse(ground);
        for (int axis : {across, along}) {
            const int other = axis == across ? along : across;
            float lo = -0.5f, hi = 0.5f;
            for (bool grew = true; grew;) {
                grew = false;
                for (size_t g = 0; g < flats.size(); ++g) {
                    const glm::mat4& piece = flats[g].model;
                    if (g == f || flats[g].at == coverAt || flats[g].shape != groundShape) continue;
                    bool alike = true;
                    for (int c = 0; c < 3 && alike; ++c)
                        alike = glm::length(glm::vec3(piece[c] - ground[c])) <= kJoin * glm::length(glm::vec3(ground[c]));
                    const glm::vec3 c = glm::vec3(toGround * piece[3]);
                    if (!alike || std::abs(c[up]) > kJoin || std::abs(c[other]) > kJoin) continue;
                    const float a = c[axis] - 0.5f, b = c[axis] + 0.5f;
                    if (a <= hi + kJoin && b >= lo - kJoin && (a < lo || b > hi)) {
                        lo = std::min(lo, a);
                        hi = std::max(hi, b);
                        grew = true;
                    }
                }
            }
            // The cover behind the ground, within the view.
            glm::vec3 p[9];
            for (int i = 0; i < 4; ++i) {
                const glm::vec2 u = unit[i];
                p[i] = glm::vec3(cover * (coverShape == MeshShape::Quad ? glm::vec4(u.x, u.y, 0.f, 1.f) : glm::vec4(u.x, 0.f, u.y, 1.f)));
            }
            int m = KeepWhere(p, 4, [&](glm::vec3 q) { return -(glm::dot(glm::vec3(plane), q) + plane.w); });
            for (int k = 0; k < 2; ++k)
                for (float sign : {-1.f, 1.f})
                    m = KeepWhere(p, m, [&](glm::vec3 q) { return 1.f + sign * (viewProj * glm::vec4(q, 1.f))[k]; });
            bool hidden = m > 0;
            for (int i = 0; i < m && hidden; ++i) {
                // Back along the view to the ground, where the pixel shows the strip.
                const float s = (glm::dot(n, at) - glm::dot(n, p[i])) / glm::dot(n, forward);
                const glm::vec3 onGround = p[i] + forward * s;
                const glm::vec3 l = glm::vec3(toGround * glm::vec4(onGround, 1.f));
                const float depth = (viewProj * glm::vec4(onGround, 1.f)).z;
                hidden = l[axis] >= lo + kInside && l[axis] <= hi - kInside && std::abs(l[other]) <= 0.5f - kInside &&
                         std::abs(depth) < 1.f;
            }
            if (!hidden) continue;
            *trim = plane;
            return true;
        }
    }
    return false;
}

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

int SiblingIndex(const Transform* t) {
    const Transform* p = t->parent();
    for (int i = 0; i < p->childCount(); ++i)
        if (p->GetChild(i) == t) return i;
    return 0;
}

// Whether a is drawn before b in hierarchy order: a parent before its children, siblings in
// their order, separate hierarchies in the order their roots were made.
bool DrawnBefore(const Transform* a, const Transform* b) {
    int da = Depth(a), db = Depth(b);
    for (; da > db; --da) a = a->parent();
    for (; db > da; --db) b = b->parent();
    // One holds the other: the holder (the lifted one) comes first only when it was lifted.
    if (a == b) return false;
    while (a->parent() != b->parent()) a = a->parent(), b = b->parent();
    if (!a->parent()) return a->gameObject()->GetInstanceID() < b->gameObject()->GetInstanceID();
    return SiblingIndex(a) < SiblingIndex(b);
}

bool DrawnBeforeGraphic(const Graphic* a, const Graphic* b) {
    const Transform* ta = a->transform();
    const Transform* tb = b->transform();
    if (ta != tb && tb->IsChildOf(ta)) return true;
    if (ta != tb && ta->IsChildOf(tb)) return false;
    return DrawnBefore(ta, tb);
}

}  // namespace

glm::mat4 AnimatorMotion(const std::string& state, float t) {
    glm::mat4 m(1.f);
    if (state == "hello") {
        // A happy hop with a wave of the whole body.
        const float hop = std::abs(std::sin(t * 2.f * kPi)) * 0.22f;
        m = glm::translate(m, {0.f, hop, 0.f});
        m = glm::rotate(m, std::sin(t * 4.f * kPi) * 0.35f, {0.f, 0.f, 1.f});
    } else if (state == "falling") {
        // Tumbles forward, faster and faster, as it drops.
        const float angle = t * (3.f + 3.f * std::min(t, 2.f)) * kPi;
        m = glm::translate(m, {0.f, 0.3f, 0.f});
        m = glm::rotate(m, angle, {1.f, 0.f, 0.2f});
        m = glm::translate(m, {0.f, -0.3f, 0.f});
    } else {
        // Idle: breathes, a gentle bob with a little squash.
        const float s = std::sin(t * 2.f * kPi * 0.9f);
        m = glm::translate(m, {0.f, 0.02f + 0.02f * s, 0.f});
        m = glm::scale(m, {1.f - 0.02f * s, 1.f + 0.03f * s, 1.f - 0.02f * s});
    }
    return m;
}

CanvasRect CanvasRectOf(const Component& c, const Camera& ui) {
    const Transform* t = c.transform();
    const Transform* cam = ui.transform();
    const float scale = static_cast<float>(kCanvasHeight) * 0.5f / std::max(1e-3f, ui.orthographicSize);
    const glm::vec3 local = glm::inverse(cam->rotation()) * (t->position() - cam->position());
    CanvasRect r;
    r.center = glm::vec2(local.x, local.y) * scale + glm::vec2(kCanvasWidth, kCanvasHeight) * 0.5f;
    // Its own axes as the UI camera sees them (an unturned object's come out exact).
    const glm::quat turn = glm::inverse(cam->rotation()) * t->rotation();
    const glm::vec2 ax(turn * glm::vec3(1.f, 0.f, 0.f)), ay(turn * glm::vec3(0.f, 1.f, 0.f));
    // Seen edge-on an axis has no length on the canvas: the plain one stands in.
    if (glm::length(ax) > 1e-4f && glm::length(ay) > 1e-4f) {
        r.axisX = glm::normalize(ax);
        r.axisY = glm::normalize(ay);
    }
    const glm::vec3 lossy = t->lossyScale();
    const RectTransform* rect = c.GetComponent<RectTransform>();
    r.size = (rect ? rect->sizeDelta : kDefaultLabelSize) * glm::abs(glm::vec2(lossy.x, lossy.y));
    if (rect && rect->anchor != glm::vec2(0.5f) && t->parent()) {
        if (const RectTransform* parent = t->parent()->gameObject()->GetComponent<RectTransform>()) {
            const glm::vec3 ps = t->parent()->lossyScale();
            r.center += (rect->anchor - 0.5f) * parent->sizeDelta * glm::vec2(ps.x, ps.y);
        }
    }
    return r;
}

bool SceneCollector::Refresh(World& world) {
    const Presentation& p = world.presentation();
    const bool sameWorld = world_ == &world;
    if (sameWorld && version_ == world.hierarchyVersion() && listsVersion_ == p.version()) return false;
    const bool listsChanged = !sameWorld || listsVersion_ != p.version();
    // Switching objects on and off, what pools do all through play, changes neither the
    // lists nor what lies above each entry: only activity, which every frame reads anew.
    const bool structureChanged = listsChanged || structureVersion_ != world.structureVersion();
    world_ = &world;
    version_ = world.hierarchyVersion();
    listsVersion_ = p.version();
    structureVersion_ = world.structureVersion();
    if (structureChanged) Relink(p, listsChanged);
    return true;
}

void SceneCollector::Relink(const Presentation& p, bool listsChanged) {
    ++refreshes_;
    if (listsChanged) {
        // Copies into storage kept from earlier frames: a changed hierarchy costs no heap.
        ReserveFor(renderers_, p.meshRenderers().size());
        ReserveFor(animators_, p.animators().size());
        ReserveFor(particles_, p.particleSystems().size());
        ReserveFor(cameras_, p.cameras().size());
        ReserveFor(lights_, p.lights().size());
        ReserveFor(graphics_, p.graphics().size());
        renderers_.assign(p.meshRenderers().begin(), p.meshRenderers().end());
        animators_.assign(p.animators().begin(), p.animators().end());
        particles_.assign(p.particleSystems().begin(), p.particleSystems().end());
        cameras_.assign(p.cameras().begin(), p.cameras().end());
        lights_.assign(p.lights().begin(), p.lights().end());
        graphics_.assign(p.graphics().begin(), p.graphics().end());
    }
    // A renderer moves with the nearest live animator at or above it: the first one its
    // object holds, which is the first of that object in the list (both keep the order the
    // components were added in). Looking objects up in this table replaces a cast of every
    // component of every ancestor for every renderer.
    ReserveFor(animatorOwners_, animators_.size());
    animatorOwners_.clear();
    for (size_t i = 0; i < animators_.size(); ++i)
        if (animators_[i]->IsAlive()) animatorOwners_.push_back({animators_[i]->gameObject(), static_cast<int32_t>(i)});
    std::sort(animatorOwners_.begin(), animatorOwners_.end(), [](const AnimatorOwner& a, const AnimatorOwner& b) {
        return a.object != b.object ? std::less<>()(a.object, b.object) : a.index < b.index;
    });
    const auto ownerOf = [&](const GameObject* go) {
        const auto it = std::lower_bound(animatorOwners_.begin(), animatorOwners_.end(), go,
                                         [](const AnimatorOwner& a, const GameObject* g) { return std::less<>()(a.object, g); });
        return it != animatorOwners_.end() && it->object == go ? it->index : -1;
    };
    ReserveFor(rendererAnimator_, renderers_.size());
    rendererAnimator_.resize(renderers_.size());
    for (size_t i = 0; i < renderers_.size(); ++i) {
        int32_t link = -1;
        if (!animatorOwners_.empty())
            for (const Transform* t = renderers_[i]->transform(); t && link < 0; t = t->parent()) link = ownerOf(t->gameObject());
        rendererAnimator_[i] = link;
    }
    // The canvas is drawn in hierarchy order, as a UI system draws it: what a panel holds
    // over what it covers, whenever each was made. An insertion sort: the list comes in the
    // order of creation, which is nearly that order already, and it needs no heap.
    for (size_t i = 1; i < graphics_.size(); ++i) {
        Graphic* g = graphics_[i];
        if (!g->IsAlive()) continue;
        size_t j = i;
        for (; j > 0 && graphics_[j - 1]->IsAlive() && DrawnBeforeGraphic(g, graphics_[j - 1]); --j)
            graphics_[j] = graphics_[j - 1];
        graphics_[j] = g;
    }
    ReserveFor(graphicButton_, graphics_.size());
    graphicButton_.resize(graphics_.size());
    ReserveFor(graphicKind_, graphics_.size());
    graphicKind_.resize(graphics_.size());
    for (size_t i = 0; i < graphics_.size(); ++i) {
        graphicKind_[i] = KindOf(graphics_[i]);
        Button* button = nullptr;
        for (const Transform* t = graphics_[i]->transform(); t && !button; t = t->parent()) button = ButtonOf(*t->gameObject());
        graphicButton_[i] = button;
    }
    ReserveFor(animatorMotion_, animators_.size());
    animatorMotion_.resize(animators_.size());
    ReserveFor(sorted_, renderers_.size());
    ReserveFor(unsorted_, renderers_.size());
    ReserveFor(unsortedMaterial_, renderers_.size());
    ReserveFor(flats_, renderers_.size());
    ReserveFor(lastButtons_, graphics_.size());
}

uint8_t SceneCollector::KindOf(const Component* c) {
    // By the dynamic type's address: a cast compares type names all the way up the class
    // hierarchy, and the screens hold hundreds of components of a few dozen types.
    const std::type_info* type = &typeid(*c);
    for (const KnownType& known : knownTypes_)
        if (known.type == type) return known.kind;
    const uint8_t kind = dynamic_cast<const Image*>(c)      ? kImageKind
                         : dynamic_cast<const Text*>(c)     ? kTextKind
                         : dynamic_cast<const RichText*>(c) ? kRichTextKind
                         : dynamic_cast<const Button*>(c)   ? kButtonKind
                                                            : kOtherKind;
    knownTypes_.push_back({type, kind});
    return kind;
}

// The first live button an object holds, as GetComponent<Button> finds it.
Button* SceneCollector::ButtonOf(const GameObject& go) {
    for (const auto& c : go.components())
        if (c->IsAlive() && KindOf(c.get()) == kButtonKind) return static_cast<Button*>(c.get());
    return nullptr;
}

void SceneCollector::CollectWarm(DrawList& out) const {
    ReserveFor(out.warmSprites, graphics_.size());
    ReserveFor(out.warmTexts, graphics_.size());
    for (size_t i = 0; i < graphics_.size(); ++i) {
        const Graphic* g = graphics_[i];
        if (!g->IsAlive()) continue;
        if (graphicKind_[i] == kImageKind) {
            if (const auto* img = static_cast<const Image*>(g); img->sprite) out.warmSprites.push_back(img->sprite);
        } else if (graphicKind_[i] == kTextKind) {
            if (const auto* txt = static_cast<const Text*>(g); !txt->text.empty()) out.warmTexts.push_back({&txt->text, false});
        } else if (graphicKind_[i] == kRichTextKind) {
            if (const auto* rich = static_cast<const RichText*>(g); !rich->text.empty()) out.warmTexts.push_back({&rich->text, true});
        }
    }
}

void SceneCollector::Collect(World& world, const FrameState& state, DrawList& out) {
    out.Clear();
    if (Refresh(world)) CollectWarm(out);
    mainCamera_ = nullptr;
    uiCamera_ = nullptr;
    for (Camera* c : cameras_) {
        if (!ActiveAndEnabled(c)) continue;
        if (c->CompareTag("MainCamera")) {
            if (!mainCamera_) mainCamera_ = c;
        } else if (!uiCamera_) {
            uiCamera_ = c;
        }
    }
    CollectCamera(out, state.aspect);
    if (out.scene.valid) {
        CollectMeshes(out);
        CollectShadows(out);
        CollectParticles(out);
    }
    CollectUi(state, out);
    out.pausedOverlay = state.paused;
    out.notice = state.notice;
}

void SceneCollector::CollectCamera(DrawList& out, float aspect) {
    Camera* cam = mainCamera_;
    if (!cam) return;
    SceneView& v = out.scene;
    const Transform* t = cam->transform();
    const glm::quat rot = t->rotation();
    v.valid = true;
    v.cameraPosition = t->position();
    v.cameraForward = rot * glm::vec3(0.f, 0.f, 1.f);
    v.cameraRight = rot * glm::vec3(1.f, 0.f, 0.f);
    v.cameraUp = rot * glm::vec3(0.f, 1.f, 0.f);
    // Camera space keeps the engine's axes (x right, y up, z forward), so the projection
    // maps +z into the depth range rather than -z as GL's usual matrices do.
    v.view = glm::mat4_cast(glm::inverse(rot)) * glm::translate(glm::mat4(1.f), -v.cameraPosition);
    const float n = cam->nearClip, f = std::max(cam->farClip, cam->nearClip + 1e-3f);
    glm::mat4 p(0.f);
    if (cam->orthographic) {
        const float halfH = cam->orthographicSize, halfW = halfH * aspect;
        p[0][0] = 1.f / halfW;
        p[1][1] = 1.f / halfH;
        p[2][2] = 2.f / (f - n);
        p[3][2] = -(f + n) / (f - n);
        p[3][3] = 1.f;
    } else {
        const float cot = 1.f / std::tan(glm::radians(60.f) * 0.5f);
        p[0][0] = cot / aspect;
        p[1][1] = cot;
        p[2][2] = (f + n) / (f - n);
        p[2][3] = 1.f;
        p[3][2] = -2.f * f * n / (f - n);
    }
    v.projection = p;
    const Color bg = cam->backgroundColor;
    v.background = Vec(bg);
    // The theme's sky tints the ambient from above; a darker, warmer echo of it from below.
    const glm::vec3 sky(bg.r, bg.g, bg.b);
    v.skyAmbient = glm::mix(sky, glm::vec3(1.f), 0.45f) * 0.55f;
    v.groundAmbient = glm::mix(sky, glm::vec3(0.45f, 0.38f, 0.32f), 0.6f) * 0.45f;
    // The sun is the scene's: where it stands and how warm it is are authored with the scene.
    v.sunColor = glm::vec3(0.f);
    for (const Light* light : lights_) {
        if (!ActiveAndEnabled(light)) continue;
        v.sunColor = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        v.lightDirection = glm::normalize(light->transform()->rotation() * glm::vec3(0.f, 0.f, 1.f));
        break;
    }
    v.fogColor = glm::mix(sky, glm::vec3(1.f), 0.5f);
    // The road lies within about twenty units of the camera, the backdrop beyond: the haze
    // starts past the road, so the backdrop pales and the floors stand out against it.
    v.fogNear = std::min(f, n + 22.f);
    v.fogFar = std::min(f, n + 95.f);
}

void SceneCollector::CollectGhost(World& world, const Transform* root, float alpha, DrawList& out) {
    if (!root) return;
    Refresh(world);
    for (size_t i = 0; i < animators_.size(); ++i) {
        const Animator* a = animators_[i];
        if (!ActiveAndEnabled(a)) continue;
        const glm::mat4 pivot = a->transform()->localToWorldMatrix();
        animatorMotion_[i] = pivot * AnimatorMotion(a->currentState(), a->stateTime()) * glm::inverse(pivot);
    }
    for (size_t i = 0; i < renderers_.size(); ++i) {
        const MeshRenderer* r = renderers_[i];
        if (!ActiveAndEnabled(r)) continue;
        const Transform* t = r->transform();
        while (t && t != root) t = t->parent();
        if (!t) continue;
        const Material* mat = r->sharedMaterial();
        glm::vec4 color = mat ? Vec(mat->color()) : glm::vec4(1.f);
        color.a *= alpha;
        if (color.a <= 0.f) continue;
        glm::mat4 model = glm::scale(glm::translate(r->transform()->localToWorldMatrix(), r->offset), r->size);
        const int32_t ai = rendererAnimator_[i];
        if (ai >= 0 && ActiveAndEnabled(animators_[static_cast<size_t>(ai)]))
            model = animatorMotion_[static_cast<size_t>(ai)] * model;
        // Transparent batches draw last, in list order: one per shape and material in a row.
        MeshBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
        if (!last || !last->transparent || last->shape != r->shape || last->material != mat ||
            last->first + last->count != out.instances.size()) {
            MeshBatch b;
            b.shape = r->shape;
            b.material = mat;
            b.transparent = true;
            b.mirrored = glm::determinant(glm::mat3(model)) < 0.f;
            b.first = static_cast<uint32_t>(out.instances.size());
            out.batches.push_back(b);
            last = &out.batches.back();
        }
        out.instances.push_back({model, color});
        ++last->count;
    }
}

void SceneCollector::CollectMeshes(DrawList& out) {
    const SceneView& v = out.scene;
    const Camera* cam = mainCamera_;
    const float halfH = cam->orthographic ? cam->orthographicSize : 1e9f;
    const float halfW = halfH * 2.f;  // generous: the window may be wider than the canvas
    for (size_t i = 0; i < animators_.size(); ++i) {
        const Animator* a = animators_[i];
        if (!ActiveAndEnabled(a)) continue;
        const glm::mat4 pivot = a->transform()->localToWorldMatrix();
        animatorMotion_[i] = pivot * AnimatorMotion(a->currentState(), a->stateTime()) * glm::inverse(pivot);
    }
    const glm::mat4 viewProj = v.projection * v.view;
    int covers = 0;
    float coverDepth = 1e30f;  // the farthest point of the nearest shape that fills the view
    sorted_.clear();
    unsorted_.clear();
    unsortedMaterial_.clear();
    flats_.clear();
    // The farthest shape that fills the view (the sky), into sorted_: what lies before it
    // may hide much of it.
    size_t farthestCover = 0;
    float farthestCoverDepth = 0.f;
    for (size_t i = 0; i < renderers_.size(); ++i) {
        const MeshRenderer* r = renderers_[i];
        if (!ActiveAndEnabled(r)) continue;
        const Material* mat = r->sharedMaterial();
        const glm::vec4 color = mat ? Vec(mat->color()) : glm::vec4(1.f);
        if (color.a <= 0.f) continue;
        glm::mat4 model = r->transform()->localToWorldMatrix();
        model = glm::translate(model, r->offset);
        model = glm::scale(model, r->size);
        const int32_t ai = rendererAnimator_[i];
        if (ai >= 0 && ActiveAndEnabled(animators_[static_cast<size_t>(ai)]))
            model = animatorMotion_[static_cast<size_t>(ai)] * model;
        // Culling against the view box with a sphere around the shape.
        const glm::vec3 center(model[3]);
        const float radius =
            0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) + glm::length(glm::vec3(model[2])));
        const glm::vec3 local = glm::vec3(v.view * glm::vec4(center, 1.f));
        if (std::abs(local.x) > halfW + radius || std::abs(local.y) > halfH + radius) continue;
        if (local.z < cam->nearClip - radius || local.z > cam->farClip + radius) continue;
        const bool transparent = color.a < 0.999f;
        const bool flat = !transparent && (r->shape == MeshShape::Quad || r->shape == MeshShape::Plane);
        if (float farthest = 0.f; flat && FillsView(r->shape, v.view, viewProj, model, &farthest)) {
            if (covers < SceneView::kCoverPlanes) out.scene.coverPlanes[covers] = PlaneOf(r->shape, model, v.cameraPosition);
            if (covers == 0 || farthest > farthestCoverDepth) {
                farthestCover = sorted_.size();
                farthestCoverDepth = farthest;
            }
            ++covers;
            coverDepth = std::min(coverDepth, farthest);
        }
        if (flat) flats_.push_back({model, r->shape, static_cast<uint32_t>(sorted_.size())});
        // Opaque before transparent, then by shape and material: one batch per pair.
        // A mirrored transform turns its triangles' winding over: such instances batch apart.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.f;
        const uint64_t key = (static_cast<uint64_t>(transparent) << 63) |
                             (static_cast<uint64_t>(r->shape) << 56) | (static_cast<uint64_t>(mirrored) << 55) |
                             (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mat)) & kMaterialBits);
        sorted_.push_back({key, static_cast<uint32_t>(unsorted_.size()), local.z, local.z - radius});
        unsorted_.push_back({model, color});
        unsortedMaterial_.push_back(mat);
    }
    const bool covered = covers > 0;
    out.scene.covered = covered;
    // The farthest cover gets a batch of its own, cut off where the ground hides it.
    if (covered && cam->orthographic) {
        Sorted& far = sorted_[farthestCover];
        if (TrimPlane(unsorted_[far.index].model, static_cast<MeshShape>((far.key >> 56) & 0x7f), farthestCover, flats_,
                      viewProj, v.cameraForward, &out.scene.trimPlane))
            far.key |= kTrimmedBit;
    }
    // Whatever lies wholly behind a shape that fills the view is hidden at every pixel
    // (the backdrop behind the ground, most of all): the rasteriser need not test it.
    if (covered)
        sorted_.erase(std::remove_if(sorted_.begin(), sorted_.end(), [&](const Sorted& e) { return e.front > coverDepth; }),
                      sorted_.end());
    // Equal keys keep their walk order, so the same scene always draws the same way (and
    // std::sort, unlike stable_sort, needs no buffer from the heap).
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Sorted& a, const Sorted& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
    uint64_t lastKey = ~0ULL;
    for (const Sorted& s : sorted_) {
        if (s.key != lastKey || out.batches.empty()) {
            MeshBatch b;
            b.shape = static_cast<MeshShape>((s.key >> 56) & 0x7f);
            b.material = unsortedMaterial_[s.index];
            b.transparent = (s.key >> 63) != 0;
            b.mirrored = ((s.key >> 55) & 1) != 0;
            b.trimmed = (s.key & kTrimmedBit) != 0;
            b.first = static_cast<uint32_t>(out.instances.size());
            b.nearest = s.depth;
            out.batches.push_back(b);
            lastKey = s.key;
        }
        out.instances.push_back(unsorted_[s.index]);
        MeshBatch& batch = out.batches.back();
        ++batch.count;
        batch.nearest = std::min(batch.nearest, s.depth);
    }
    // Opaque batches front to back, so the depth test spares the shading of what the road
    // hides (the backdrop most of all); transparent ones back to front over them.
    std::sort(out.batches.begin(), out.batches.end(), [](const MeshBatch& a, const MeshBatch& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.nearest != b.nearest) return a.transparent ? a.nearest > b.nearest : a.nearest < b.nearest;
        return a.first < b.first;
    });
}

void SceneCollector::CollectShadows(DrawList& out) {
    for (const Animator* a : animators_) {
        if (!ActiveAndEnabled(a)) continue;
        const Transform* t = a->transform();
        const glm::vec3 s = t->lossyScale();
        BlobShadow b;
        b.center = t->position() + glm::vec3(0.f, 0.015f, 0.f);
        b.radius = 0.32f * std::max(0.2f, (std::abs(s.x) + std::abs(s.z)) * 0.5f);
        // A tumbling unit is leaving the road: its shadow fades as it goes.
        if (a->currentState() == "falling") b.strength *= std::max(0.f, 1.f - a->stateTime());
        if (b.strength > 0.01f) out.shadows.push_back(b);
    }
}

void SceneCollector::CollectParticles(DrawList& out) {
    const SceneView& v = out.scene;
    const float halfH = mainCamera_->orthographic ? mainCamera_->orthographicSize : 5.f;
    // Sparks wholly outside an orthographic view are left out: the live floors far up and
    // down the road crackle as much as the ones on screen.
    const glm::mat4 viewProj = v.projection * v.view;
    const bool cull = mainCamera_->orthographic;
    const auto emit = [&](const Billboard& b) {
        if (cull) {
            const glm::vec4 at = viewProj * glm::vec4(b.position, 1.f);
            const float reachX = b.size + std::abs(glm::dot(b.span, v.cameraRight));
            const float reachY = b.size + std::abs(glm::dot(b.span, v.cameraUp));
            if (std::abs(at.x) > 1.f + reachX * v.projection[0][0] || std::abs(at.y) > 1.f + reachY * v.projection[1][1]) return;
        }
        out.billboards.push_back(b);
    };
    for (const ParticleSystem* fx : particles_) {
        if (!fx->IsAlive() || !fx->isPlaying() || !fx->gameObject()->activeInHierarchy()) continue;
        const std::string& name = fx->gameObject()->name();
        const FxLook look = LookOf(name);
        const float t = fx->playbackTime();
        // The same effect draws the same particles on every run.
        const uint32_t seed = TextHash(name) ^ MixBits(static_cast<uint32_t>(fx->playCount()));
        glm::vec3 origin = fx->transform()->position();
        // The result screen's fireworks celebrate over the whole view, wherever the road is.
        if (look == FxLook::Firework && Contains(name, "Res")) {
            const uint32_t spot = MixBits(seed + static_cast<uint32_t>(t / std::max(0.2f, fx->duration * 0.5f)));
            origin = v.cameraPosition + v.cameraForward * 10.f +
                     v.cameraRight * ((Unit(spot) * 2.f - 1.f) * halfH * 0.4f) + v.cameraUp * (halfH * (0.1f + 0.3f * Unit(spot >> 8)));
        }
        const glm::vec4 base = Vec(fx->startColor);
        const float life = look == FxLook::Snow ? 5.f : std::clamp(fx->duration, 0.2f, 1.5f);
        size_t count = static_cast<size_t>(std::clamp(fx->emissionRate * (fx->looping ? life : 0.5f), 4.f,
                                                      static_cast<float>(kMaxBillboardsPerEffect)));
        if (look == FxLook::Snow) count = std::min<size_t>(kMaxBillboardsPerEffect, 90);
        for (size_t k = 0; k < count; ++k) {
            const uint32_t slot = static_cast<uint32_t>(k);
            // Looping effects recycle each slot with a fresh draw every cycle; one-shot
            // effects release every particle at once.
            float age = t;
            uint32_t cycle = 0;
            if (fx->looping) {
                const float shifted = t + static_cast<float>(k) * life / static_cast<float>(count);
                cycle = static_cast<uint32_t>(shifted / life);
                age = shifted - static_cast<float>(cycle) * life;
            }
            if (age > life) continue;
            const uint32_t h = MixBits(seed + slot * 7919U + cycle * 104729U);
            const float u = age / life;
            const glm::vec3 dir = RandomDirection(h);
            Billboard b;
            b.color = base;
            b.size = 0.12f;
            switch (look) {
                case FxLook::Snow: {
                    const float x = (Unit(MixBits(h + 3)) * 2.f - 1.f) * halfH * 1.2f;
                    const float y = halfH * (1.1f - 2.3f * u);
                    const float sway = std::sin((age + Unit(h) * 6.f) * 1.7f) * 0.25f;
                    const float depth = 8.f + Unit(MixBits(h + 5)) * 20.f;
                    b.position = v.cameraPosition + v.cameraRight * (x + sway) + v.cameraUp * y + v.cameraForward * depth;
                    b.size = 0.09f + 0.08f * Unit(MixBits(h + 9));
                    b.color.a *= 0.9f;
                    break;
                }
                case FxLook::Dust: {
                    const glm::vec3 flat = glm::normalize(glm::vec3(dir.x, 0.f, dir.z) + glm::vec3(1e-4f));
                    b.position = origin + flat * (0.15f + 0.5f * std::sqrt(u)) + glm::vec3(0.f, 0.05f + 0.15f * u, 0.f);
                    b.size = 0.14f * (1.f - 0.6f * u);
                    b.color.a *= 1.f - u;
                    break;
                }
                case FxLook::Sparkle: {
                    b.position = origin + glm::vec3(dir.x * 0.35f, 0.2f + 0.9f * u + std::abs(dir.y) * 0.2f, dir.z * 0.35f);
                    b.size = 0.1f * (0.6f + 0.4f * std::abs(std::sin(age * 25.f + Unit(h) * 6.f)));
                    b.color.a *= 1.f - u * u;
                    break;
                }
                case FxLook::Firework: {
                    // Rises for a fifth of its life, then bursts into a sphere that sags.
                    const float rise = std::min(u, 0.2f) / 0.2f;
                    if (u < 0.2f && k % 8 != 0) continue;  // a few sparks make the rocket
                    const float burst = std::max(0.f, u - 0.2f) / 0.8f;
                    b.position = origin + glm::vec3(0.f, 1.2f * rise, 0.f) + dir * (1.6f * std::sqrt(burst)) -
                                 glm::vec3(0.f, 0.8f * burst * burst, 0.f);
                    const float hue = Unit(MixBits(h + 11));
                    b.color = glm::mix(base, glm::vec4(0.5f + 0.5f * std::cos(6.28f * hue), 0.5f + 0.5f * std::cos(6.28f * (hue + 0.33f)),
                                                       0.5f + 0.5f * std::cos(6.28f * (hue + 0.67f)), 1.f), 0.5f);
                    b.color.a = base.a * (1.f - burst);
                    b.size = 0.13f;
                    break;
                }
                case FxLook::Electric: {
                    // Arcs that snap between two points over the floor's top, each a short
                    // zig-zag of fine bright points, on for a moment and off again: the floor
                    // crackles rather than glows, and more of them crackle towards the strike.
                    if (k >= kMaxArcsPerEffect) continue;
                    const uint32_t snap = MixBits(h + static_cast<uint32_t>(age * 24.f));
                    const float flick = Unit(snap);
                    if (flick < 0.35f) continue;
                    const glm::vec3 from = origin + glm::vec3(dir.x * 0.4f, kElectricTop, dir.z * 0.4f);
                    const glm::vec3 to = from + glm::vec3((Unit(snap >> 4) - 0.5f) * 0.5f, 0.15f + 0.3f * Unit(snap >> 12),
                                                          (Unit(snap >> 20) - 0.5f) * 0.5f);
                    b.color = glm::mix(base, glm::vec4(1.f), 0.35f + 0.4f * flick);
                    b.color.a = base.a;
                    b.size = 0.05f;
                    // Kinks at a third and two thirds of the way, as a spark jumps: three
                    // straight streaks.
                    const glm::vec3 kink = v.cameraRight * (0.3f / 3.f);
                    const glm::vec3 knots[4] = {from, glm::mix(from, to, 1.f / 3.f) + kink, glm::mix(from, to, 2.f / 3.f),
                                                to + kink};
                    for (int p = 0; p < 3; ++p) {
                        b.position = (knots[p] + knots[p + 1]) * 0.5f;
                        b.span = (knots[p + 1] - knots[p]) * 0.5f;
                        emit(b);
                    }
                    continue;
                }
                case FxLook::Ice: {
                    b.position = origin + dir * (0.2f + 0.8f * u) + glm::vec3(0.f, 0.3f - 0.9f * u * u, 0.f);
                    b.size = 0.15f * (1.f - 0.5f * u);
                    b.color.a *= 1.f - u;
                    break;
                }
                case FxLook::Burst: {
                    b.position = origin + dir * (1.4f * std::sqrt(u));
                    b.size = 0.18f * (1.f - 0.7f * u);
                    b.color = glm::mix(glm::vec4(1.f, 1.f, 0.9f, base.a), base, std::min(1.f, u * 3.f));
                    b.color.a = base.a * (1.f - u);
                    break;
                }
            }
            if (b.color.a > 0.01f) emit(b);
        }
    }
}

void SceneCollector::CollectUi(const FrameState& state, DrawList& out) {
    lastButtons_.clear();
    if (!uiCamera_) return;
    for (size_t i = 0; i < graphics_.size(); ++i) {
        Graphic* g = graphics_[i];
        if (!ActiveAndEnabled(g)) continue;
        UiItem item;
        item.rect = CanvasRectOf(*g, *uiCamera_);
        item.color = Vec(g->color);
        const float scaleY = std::abs(g->transform()->lossyScale().y);
        if (const auto* img = graphicKind_[i] == kImageKind ? static_cast<const Image*>(g) : nullptr) {
            item.kind = img->sprite ? UiKind::Sprite : UiKind::Box;
            item.sprite = img->sprite;
            item.imageType = img->type;
            item.fill = std::clamp(img->fillAmount, 0.f, 1.f);
        } else if (const auto* txt = graphicKind_[i] == kTextKind ? static_cast<const Text*>(g) : nullptr) {
            if (txt->text.empty()) continue;
            item.kind = UiKind::Text;
            item.text = &txt->text;
            item.fontSize = static_cast<float>(txt->fontSize) * scaleY;
        } else if (const auto* rich = graphicKind_[i] == kRichTextKind ? static_cast<const RichText*>(g) : nullptr) {
            if (rich->text.empty()) continue;
            item.kind = UiKind::RichText;
            item.text = &rich->text;
            item.fontSize = static_cast<float>(rich->fontSize) * scaleY;
        } else {
            continue;
        }
        if (item.color.a <= 0.f) continue;
        Button* button = graphicButton_[i];
        if (button && !ActiveAndEnabled(button)) button = nullptr;
        // The pointer meets a control at its resting shape: a press held to the rim and let
        // go there is still a click, however the pressed look squashes it.
        const CanvasRect resting = item.rect;
        if (button && button == state.pressed) {
            // Pressed feedback: the whole control (its pictures and texts) squashes about the
            // button's centre, lower more than narrower as a soft thing pressed does, and darkens.
            const CanvasRect br = CanvasRectOf(*button, *uiCamera_);
            constexpr glm::vec2 kPressScale{0.96f, 0.86f};
            item.rect.center = br.Place(br.Local(item.rect.center) * kPressScale);
            item.rect.size *= kPressScale;
            item.fontSize *= kPressScale.y;
            item.color = glm::vec4(glm::vec3(item.color) * 0.82f, item.color.a);
            item.pressed = true;
        }
        if (button && button->gameObject() == g->gameObject()) {
            if (button->interactable) lastButtons_.push_back(button);
            item.focused = state.showFocus;  // marked below for the one focused control
        }
        out.ui.push_back(item);
        const bool target = g->raycastTarget;
        out.hits.push_back({resting, target ? button : nullptr,
                            target && (item.kind == UiKind::Box || item.kind == UiKind::Sprite)});
    }
    // Only what a click could reach takes the focus: a panel over the screen (the cover of
    // a dialog, say) keeps the keys and the pad among its own controls.
    lastButtons_.erase(std::remove_if(lastButtons_.begin(), lastButtons_.end(),
                                      [&](Button* b) { return out.HitTest(CanvasRectOf(*b, *uiCamera_).center) != b; }),
                       lastButtons_.end());
    if (state.showFocus) {
        const Button* focus = FocusedButton(*world_);
        for (size_t i = 0; i < out.ui.size(); ++i)
            if (out.ui[i].focused) out.ui[i].focused = out.hits[i].button == focus;
    }
}

Button* SceneCollector::FocusedButton(const World& world) const {
    if (&world != world_) return nullptr;
    if (Button* chosen = focus_.get(); chosen && ActiveAndEnabled(chosen) && chosen->interactable &&
                                       std::find(lastButtons_.begin(), lastButtons_.end(), chosen) != lastButtons_.end())
        return chosen;
    // A screen's preferred control first, else its largest one.
    Button* best = nullptr;
    float bestArea = 0.f;
    bool bestPreferred = false;
    for (Button* b : lastButtons_) {
        if (!ActiveAndEnabled(b) || !b->interactable || !uiCamera_) continue;
        const CanvasRect r = CanvasRectOf(*b, *uiCamera_);
        const float area = r.size.x * r.size.y;
        if (bestPreferred && !b->preferredFocus) continue;
        if ((b->preferredFocus && !bestPreferred) || area > bestArea) {
            bestPreferred = b->preferredFocus;
            bestArea = area;
            best = b;
        }
    }
    return best;
}

void SceneCollector::MoveFocus(const World& world, int step) {
    Button* current = FocusedButton(world);
    if (!current || !uiCamera_) return;
    // Reading order as one number per control: rows of 40 canvas pixels, then x.
    auto order = [&](Button* b) {
        const CanvasRect r = CanvasRectOf(*b, *uiCamera_);
        return std::floor((static_cast<float>(kCanvasHeight) - r.center.y) / 40.f) * 10000.f + r.center.x;
    };
    const float here = order(current);
    Button* next = nullptr;
    Button* wrap = nullptr;
    float nextKey = 0.f, wrapKey = 0.f;
    for (Button* b : lastButtons_) {
        if (b == current || !ActiveAndEnabled(b) || !b->interactable) continue;
        const float k = order(b) * static_cast<float>(step);
        if (k > here * static_cast<float>(step) && (!next || k < nextKey)) next = b, nextKey = k;
        if (!wrap || k < wrapKey) wrap = b, wrapKey = k;
    }
    focus_ = next ? next : wrap ? wrap : current;
}

Button* DrawList::HitTest(glm::vec2 p) const {
    for (size_t i = hits.size(); i-- > 0;) {
        if (!hits[i].rect.Contains(p)) continue;
        Button* b = hits[i].button;
        if (b && b->IsAlive() && b->isActiveAndEnabled()) return b->interactable ? b : nullptr;
        if (hits[i].blocks) return nullptr;
    }
    return nullptr;
}

}  // namespace eng::desktop
