#include "platform/desktop/GlRenderer.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/BitHash.h"
#include "platform/Log.h"
#include "platform/SliceQueue.h"
#include "platform/desktop/MeshLibrary.h"
#include "platform/desktop/RunBeside.h"

namespace eng::desktop {

namespace {

// ---- Shaders: the common subset of GLSL 330 core and GLSL ES 3.00 -------------------

// Lighting and haze are worked out per vertex and the fragment stage only writes the
// interpolated colour: a software rasteriser pays for every varying and every
// instruction per pixel, and the shapes are flat-faced, so little is lost.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform vec3 uLightDir;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec2 uFog;
uniform vec3 uFogColor;
uniform vec4 uCoverPlanes[2];
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
#ifndef GL_ES
    // Cut off behind the view-filling backdrop, which would hide it: the rasteriser then
    // neither shades those pixels nor tests their depth. ES 3.0 has no clip distances.
    gl_ClipDistance[0] = dot(uCoverPlanes[0].xyz, world.xyz) + uCoverPlanes[0].w;
    gl_ClipDistance[1] = dot(uCoverPlanes[1].xyz, world.xyz) + uCoverPlanes[1].w;
#endif
    // The normal matrix up to a positive scale, which the normalize removes: the cofactors
    // of the model's 3x3 part, turned by the sign of its determinant for mirrored shapes.
    // Far cheaper per vertex than an inverse(), and a software rasteriser runs this stage on
    // the CPU.
    vec3 c0 = iModel0.xyz, c1 = iModel1.xyz, c2 = iModel2.xyz;
    mat3 cofactors = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    vec3 n = normalize(cofactors * aNormal) * sign(dot(c0, cross(c1, c2)));
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float sun = max(dot(n, -uLightDir), 0.0);
    vec3 lit = iColor.rgb * (ambient + uSun * sun);
    float depth = (uView * world).z;
    float fog = clamp((depth - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * 0.6;
    // A normal's length past a unit fades the vertex: a blob shadow's disc (1 elsewhere).
    float a = iColor.a * clamp(2.0 - length(aNormal), 0.0, 1.0);
    vColor = vec4(mix(lit, uFogColor, fog) * a, a);
    gl_Position = uViewProj * world;
}
)";

// The vertex stage has already multiplied the colour by its alpha, which is what the GL_ONE blend
// function in Draw expects; multiplying again here would darken transparent shapes.
const char* kMeshFs = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// A spark stretched along its span: the quad reaches a radius past either end of the
// streak as the camera sees it, and the fragment stage measures the distance to the
// streak's middle line, so a span of zero is a round spark. One streak draws what a row of
// round sparks did at a fraction of the triangles, which a software rasteriser pays for
// one by one.
const char* kBillboardVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec3 iSpan;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
flat out float vReach;
out vec4 vColor;
void main() {
    vec2 span = vec2(dot(iSpan, uRight), dot(iSpan, uUp));
    float len = length(span);
    vec2 along = len > 1e-6 ? span / len : vec2(1.0, 0.0);
    vReach = len / iPosSize.w;
    vLocal = vec2(aCorner.x * (vReach + 1.0), aCorner.y);
    vColor = iColor;
    vec2 onView = (along * vLocal.x + vec2(-along.y, along.x) * vLocal.y) * iPosSize.w;
    vec3 p = iPosSize.xyz + uRight * onView.x + uUp * onView.y;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kBillboardFs = R"(
in vec2 vLocal;
flat in float vReach;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vec2(max(abs(vLocal.x) - vReach, 0.0), vLocal.y));
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    vec3 c = mix(vColor.rgb, vec3(1.0), (1.0 - smoothstep(0.0, 0.45, r)) * 0.6);
    fragColor = vec4(c * a, a);
}
)";

// Positions go straight to clip space without a matrix, so the quad fills the current viewport;
// vHeight runs from 0 at the bottom to 1 at the top.
const char* kSkyVs = R"(
layout(location = 0) in vec2 aPos;
out float vHeight;
void main() {
    vHeight = aPos.y * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Writes alpha 1, so the gradient replaces what lies under it even with blending on.
const char* kSkyFs = R"(
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uBottom, uTop, smoothstep(0.0, 1.0, vHeight)), 1.0);
}
)";

// Maps canvas pixels to clip space with the origin at the bottom left: on a canvas 1080 wide, x =
// 540 becomes 540 / 1080 * 2 - 1 = 0. The box coordinates stay in canvas pixels, so radii and rims
// in the fragment stage are pixel sizes too.
const char* kUiVs = R"(
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aBox;
layout(location = 3) in vec2 aShape;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vColor;
out vec4 vBox;
out vec2 vShape;
void main() {
    vUv = aPosUv.zw;
    vColor = aColor;
    vBox = aBox;
    vShape = aShape;
    gl_Position = vec4(aPosUv.xy / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes: 0 a sprite, 1 a glyph from the atlas, 2 a rounded box with a rim (a missing
// sprite), 3 a focus ring, 4 a plain box. Pictures, glyphs and shapes are three programs: a
// software rasteriser works through every side of a branch at every pixel, even one on a
// uniform that holds for the whole draw, so a shader for two of them made each sprite pixel
// pay for the other's texture fetch and arithmetic. Each program meets one kind of texture
// (the sprites all share one, the atlas has its own on unit 1, shapes sample none), so each
// compiles one variant. The first frame draws its pictures and glyphs with kUiFirstFs
// instead, which does both: one variant compiled in the frame the window waits for rather
// than two; the two programs of their own are made after it is shown.
// The sums of a picture's and a glyph's pixel, shared by their own programs and the first
// frame's. A glyph sits over its baked outline and shadow (green), in one quad.
const char* kUiSums = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vShape;
layout(location = 0) out vec4 fragColor;
vec4 Picture(sampler2D sprite, vec4 c) {
    return texture(sprite, vUv) * vec4(c.rgb * c.a, c.a);
}
vec4 Glyph(sampler2D atlas, vec4 c) {
    vec4 t = texture(atlas, vUv);
    float a = t.r * c.a;
    float d = t.g * c.a * (1.0 - a);
    return vec4(c.rgb * a + vec3(0.08, 0.07, 0.12) * d, a + d);
}
)";

const std::string kUiPictureFs = std::string(kUiSums) + R"(
uniform sampler2D uTexture;
void main() {
    fragColor = Picture(uTexture, vColor);
}
)";

const std::string kUiGlyphFs = std::string(kUiSums) + R"(
uniform sampler2D uAtlas;
void main() {
    fragColor = Glyph(uAtlas, vColor);
}
)";

// The first frame's pictures and glyphs: each pixel works out both and keeps its own
// (mode 1, a glyph, else a picture), so the frame looks as the later ones do. Unit 0 always
// holds a sprite-like texture for it.
const std::string kUiFirstFs = std::string(kUiSums) + R"(
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
void main() {
    vec4 picture = Picture(uTexture, vColor);
    vec4 glyph = Glyph(uAtlas, vColor);
    fragColor = vShape.y > 0.5 ? glyph : picture;
}
)";

const char* kUiShapeFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vBox;
in vec2 vShape;
layout(location = 0) out vec4 fragColor;
float RoundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int mode = int(vShape.y + 0.5);
    vec4 c = vColor;
    float d = RoundedBox(vBox.xy, vBox.zw, vShape.x);
    float aa = max(fwidth(d), 0.0001);
    float inside = 1.0 - smoothstep(-aa, aa, d);
    if (mode == 3) {
        float ring = inside * smoothstep(-8.0 - aa, -8.0 + aa, d);
        fragColor = vec4(c.rgb * c.a * ring, c.a * ring);
        return;
    }
    vec3 rgb = c.rgb;
    if (mode == 2) {
        float shade = 1.0 + 0.10 * clamp(vBox.y / max(vBox.w, 1.0), -1.0, 1.0);
        float rim = smoothstep(-6.0 - aa, -6.0 + aa, d);
        rgb = mix(rgb * shade, rgb * 0.62, rim);
    }
    float a = c.a * inside;
    fragColor = vec4(rgb * a, a);
}
)";

// The middle of a large plain box (mode 4): its colour as the shape program gives it where
// the box is wholly inside (inside = 1), with none of the distance sums, which cost a
// software rasteriser several times a plain fill at every pixel of a dimmed screen. The rim
// stays with the shape program, which softens the edge.
const char* kUiFlatFs = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// Returns the shader's name, or 0 with the driver's log in *why. The version line has to come
// before anything else in the source, so it is prepended here, and ES also needs a default float
// precision because its fragment stage has none.
unsigned Compile(GLenum type, const char* body, bool gles, std::string* why) {
    const std::string source = std::string(gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
    const unsigned s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (why) *why = std::string("a shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 on any failure and frees what it had made by then, so a caller only has to test the
// result.
unsigned Link(const char* vs, const char* fs, bool gles, std::string* why) {
    const unsigned v = Compile(GL_VERTEX_SHADER, vs, gles, why);
    if (!v) return 0;
    const unsigned f = Compile(GL_FRAGMENT_SHADER, fs, gles, why);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting attached shaders only marks them: the program holds them until it is deleted
    // itself, so no separate names have to be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (why) *why = std::string("a shader program did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A name the linker dropped as unused gives -1, which the glUniform calls silently ignore. Each
// call is a lookup by string in the driver.
int Uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// A canvas program with its canvas size and texture units set (sprites on unit 0, the atlas
// on unit 1); 0 with *why when it cannot be made.
unsigned LinkUi(const char* fs, bool gles, std::string* why) {
    const unsigned p = Link(kUiVs, fs, gles, why);
    if (!p) return 0;
    glUseProgram(p);
    glUniform2f(Uniform(p, "uCanvas"), static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight));
    if (const int unit = Uniform(p, "uTexture"); unit >= 0) glUniform1i(unit, 0);
    if (const int unit = Uniform(p, "uAtlas"); unit >= 0) glUniform1i(unit, 1);
    return p;
}

// Grows a streaming buffer only when a frame needs more than it ever did.
void Upload(unsigned vbo, const void* data, size_t bytes, size_t& capacity) {
    // The buffer stays bound to GL_ARRAY_BUFFER on return, even when there are no bytes to copy.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
        // At least doubling keeps a slowly growing scene from reallocating every frame: with a
        // capacity of 1000 bytes, a need for 1200 allocates 2000, and a need for 5000 allocates
        // exactly 5000.
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    // Written from offset 0 each time, so earlier contents are replaced. GL keeps the order of
    // commands, so draws already issued still see the old data.
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Two triangles covering the square from -1 to 1, six vertices without an index buffer; the draw
// calls that use it pass 6 as their vertex count.
constexpr float kCorners[] = {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f};

void UploadShape(unsigned vbo, const std::vector<MeshVertex>& verts) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
}

// A shape's vertices from `vbo` and its instances' transforms and colours from `instances`.
void MeshVao(unsigned vao, unsigned vbo, unsigned instances) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    for (int c = 0; c < 5; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(2 + c));
        glVertexAttribPointer(static_cast<GLuint>(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * static_cast<size_t>(c)));
        glVertexAttribDivisor(static_cast<GLuint>(2 + c), 1);
    }
}

// A VAO whose first attribute is the quad's corners, from `cornerVbo` (made on first use).
unsigned CornerVao(unsigned& cornerVbo) {
    unsigned vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    if (!cornerVbo) {
        glGenBuffers(1, &cornerVbo);
        glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
    }
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    return vao;
}

glm::vec3 SpriteFallbackColor(const std::string& name) {
    struct Hint {
        const char* word;
        glm::vec3 color;
    };
    static const Hint kHints[] = {
        {"Start", {1.f, 0.55f, 0.2f}},  {"Yellow", {1.f, 0.8f, 0.2f}}, {"Coin", {1.f, 0.8f, 0.2f}},
        {"Green", {0.35f, 0.8f, 0.4f}}, {"Clear", {0.3f, 0.6f, 1.f}},  {"Skip", {0.6f, 0.45f, 0.9f}},
        {"Popup", {0.97f, 0.95f, 0.9f}}, {"Lock", {0.2f, 0.2f, 0.25f}}, {"Buff", {0.45f, 0.75f, 1.f}},
        {"Rank", {1.f, 0.75f, 0.3f}},   {"Check", {0.3f, 0.85f, 0.4f}}, {"Close", {0.9f, 0.35f, 0.35f}},
    };
    for (const Hint& h : kHints)
        if (name.find(h.word) != std::string::npos) return h.color;
    const uint32_t hash = TextHash(name);
    const float hue = static_cast<float>(hash % 360U) / 360.f * 6.2831853f;
    return glm::vec3(0.62f) + 0.3f * glm::vec3(std::cos(hue), std::cos(hue + 2.094f), std::cos(hue + 4.189f));
}

// The atlas measures text for the layout, rasterising glyphs the first time they are met.
}  // namespace

GlRenderer::~GlRenderer() {
    SliceQueue::Drop(this);  // glyphs still queued for a page's slices
    if (!open_) return;
    // The program in use would otherwise outlive its deletion until another is bound.
    glUseProgram(0);
    for (unsigned p :
         {meshProgram_, billboardProgram_, uiFirstProgram_, uiProgram_, uiGlyphProgram_, uiShapeProgram_, uiFlatProgram_,
          skyProgram_})
        if (p) glDeleteProgram(p);
    for (const std::vector<BatchSlot>& slots : batchSlots_)
        for (const BatchSlot& slot : slots) {
            glDeleteVertexArrays(1, &slot.vao);
            glDeleteBuffers(1, &slot.instances);
        }
    glDeleteBuffers(kShapeCount, shapeVbo_.data());
    for (unsigned b : {shadowVbo_, discVbo_, billboardVbo_, uiVbo_, cornerVbo_}) glDeleteBuffers(1, &b);
    for (unsigned a : {shadowVao_, billboardVao_, uiVao_, skyVao_}) glDeleteVertexArrays(1, &a);
    glDeleteTextures(1, &whiteTexture_);
}

void GlRenderer::ForgetGpuObjects() {
    open_ = false;
    meshProgram_ = billboardProgram_ = uiFirstProgram_ = uiProgram_ = uiGlyphProgram_ = uiShapeProgram_ = uiFlatProgram_ =
        skyProgram_ = 0;
    meshUniformsOf_ = billboardUniformsOf_ = 0;
    lateState_ = splitState_ = shapeState_ = flatState_ = LateState::Pending;
    pieceAhead_ = sparkVariantMade_ = false;
    for (std::vector<BatchSlot>& slots : batchSlots_) slots.clear();
    shapeVbo_ = {};
    shadowVao_ = shadowVbo_ = discVbo_ = billboardVao_ = billboardVbo_ = cornerVbo_ = 0;
    uiVao_ = uiVbo_ = skyVao_ = whiteTexture_ = 0;
    // Streaming buffers start empty in a new context.
    shadowCapacity_ = billboardCapacity_ = uiCapacity_ = 0;
    glyphs_.ForgetTexture();
    sprites_.ForgetTextures();
}

bool GlRenderer::Open(bool gles, std::string* why) {
    gles_ = gles;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string_view name = renderer ? renderer : "";
    softwareGl_ = name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos;
    // The canvas's own programs for pictures, glyphs and shapes come later: from the second
    // frame, or for shapes when a frame first draws one (a first frame seldom does).
    meshProgram_ = Link(kMeshVs, kMeshFs, gles, why);
    uiFirstProgram_ = meshProgram_ ? LinkUi(kUiFirstFs.c_str(), gles, why) : 0;
    if (!uiFirstProgram_) return false;
    lateState_ = LateState::Pending;
    splitState_ = LateState::Pending;
    shapeState_ = LateState::Pending;
    flatState_ = LateState::Pending;

    glGenBuffers(kShapeCount, shapeVbo_.data());
    for (int s = 0; s < kShapeCount; ++s) {
        const std::vector<MeshVertex> verts = BuildUnitShape(static_cast<MeshShape>(s));
        shapeVertices_[static_cast<size_t>(s)] = static_cast<int>(verts.size());
        UploadShape(shapeVbo_[static_cast<size_t>(s)], verts);
    }

    // Shadows are mesh instances of the disc, laid out as every shape is, from a buffer
    // of their own.
    glGenBuffers(1, &shadowVbo_);
    glGenVertexArrays(1, &shadowVao_);
    glGenBuffers(1, &discVbo_);
    const std::vector<MeshVertex> disc = BuildShadowDisc();
    discVertices_ = static_cast<int>(disc.size());
    UploadShape(discVbo_, disc);
    MeshVao(shadowVao_, discVbo_, shadowVbo_);

    billboardVao_ = CornerVao(cornerVbo_);
    glGenBuffers(1, &billboardVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    // The draw list's billboards are the instance buffer as they stand: a spark's position
    // and size are read as one vector.
    static_assert(offsetof(Billboard, size) == offsetof(Billboard, position) + 3 * sizeof(float));
    const GLsizei billboardStride = sizeof(Billboard);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, billboardStride, reinterpret_cast<void*>(offsetof(Billboard, position)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, billboardStride, reinterpret_cast<void*>(offsetof(Billboard, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, billboardStride, reinterpret_cast<void*>(offsetof(Billboard, span)));
    glVertexAttribDivisor(3, 1);

    skyVao_ = CornerVao(cornerVbo_);

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12 * sizeof(float)));
    glBindVertexArray(0);

    // Sampled like a sprite (sides that are not powers of two, more than one level, the
    // sprites' filters and wrapping), because a software rasteriser compiles a shader variant
    // per kind of texture: boxes then cost no variant of their own. White stays white under
    // any filter.
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    const std::array<uint32_t, 9> white = {0xffffffffU, 0xffffffffU, 0xffffffffU, 0xffffffffU, 0xffffffffU,
                                           0xffffffffU, 0xffffffffU, 0xffffffffU, 0xffffffffU};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    std::string textWhy;
    textReady_ = glyphs_.Open(&textWhy);
    if (!textReady_) Log::Warning(textWhy);
    uiVertices_.reserve(6 * 4096);
    uiBatches_.reserve(256);
    shadowInstances_.reserve(64);
    runs_.reserve(32);
    open_ = true;
    return true;
}

bool GlRenderer::PrepareLate() {
    if (lateState_ != LateState::Pending) return lateState_ == LateState::Ready;
    std::string why;
    billboardProgram_ = Link(kBillboardVs, kBillboardFs, gles_, &why);
    skyProgram_ = billboardProgram_ ? Link(kSkyVs, kSkyFs, gles_, &why) : 0;
    if (skyProgram_) {
        // The gradient behind screens without a camera never changes: its colours are set once.
        const glm::vec3 sky(0.12f, 0.14f, 0.2f);
        glUseProgram(skyProgram_);
        glUniform3fv(Uniform(skyProgram_, "uTop"), 1, glm::value_ptr(sky * 0.92f));
        glUniform3fv(Uniform(skyProgram_, "uBottom"), 1, glm::value_ptr(glm::mix(sky, glm::vec3(1.f), 0.35f)));
    }
    lateState_ = skyProgram_ ? LateState::Ready : LateState::Failed;
    if (lateState_ == LateState::Failed) Log::Error(why + "; sparkles and the plain backdrop are not drawn");
    // Counters, timers and gold change every frame, and the screens' bold captions come
    // and go in the middle of play: their glyphs are ready before play starts.
    RunWhenFree(this, [this] {
        for (bool bold : {false, true}) WarmGlyphs("0123456789,.:/+-%x ", bold);
    });
    RunWhenFree(this, [this] { WarmGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZ!?", true); });
    return lateState_ == LateState::Ready;
}

bool GlRenderer::PrepareShapes() {
    if (shapeState_ != LateState::Pending) return shapeState_ == LateState::Ready;
    std::string why;
    uiShapeProgram_ = LinkUi(kUiShapeFs, gles_, &why);
    shapeState_ = uiShapeProgram_ ? LateState::Ready : LateState::Failed;
    if (!uiShapeProgram_) Log::Error(why + "; the canvas's boxes and rings are not drawn");
    return uiShapeProgram_ != 0;
}

bool GlRenderer::PrepareFlat() {
    if (flatState_ != LateState::Pending) return flatState_ == LateState::Ready;
    std::string why;
    uiFlatProgram_ = LinkUi(kUiFlatFs, gles_, &why);
    flatState_ = uiFlatProgram_ ? LateState::Ready : LateState::Failed;
    // Boxes are still drawn whole by the shape program, as before it.
    if (!uiFlatProgram_) Log::Warning(why + "; large boxes are drawn whole by the shape program");
    return uiFlatProgram_ != 0;
}

bool GlRenderer::PrepareSplitUi() {
    if (splitState_ != LateState::Pending) return false;
    // One a frame, glyphs first: each compiles its variant in the first frame that draws
    // with it, as dear as a frame, and two in one frame would make one frame twice as long.
    const bool glyphs = uiGlyphProgram_ == 0;
    std::string why;
    const unsigned made = LinkUi((glyphs ? kUiGlyphFs : kUiPictureFs).c_str(), gles_, &why);
    (glyphs ? uiGlyphProgram_ : uiProgram_) = made;
    if (!made) Log::Error(why + "; the canvas keeps drawing its pictures and glyphs as in the first frame");
    if (!made || !glyphs) splitState_ = made ? LateState::Ready : LateState::Failed;
    return made != 0;
}

DrawStats GlRenderer::Draw(const DrawList& list, int dw, int dh) {
    DrawStats stats;
    // What the first frame does without comes one piece a frame (sooner when a frame needs
    // it): the sparkle and backdrop programs in the second frame, then, once the first
    // seconds are over, the glyph and the picture programs and the shape program. Each piece
    // may cost a compile or a cache load in the first frame that draws with it, so no frame
    // takes two; and a run started at once (a bot, a replay, a quick player) spends its first
    // frames loading its stage, where a canvas program's variant made one frame half as long
    // again. Until then the first frame's program draws the pictures and glyphs.
    bool newCanvasProgram = !shownFrame_;
    if (shownFrame_) {
        framesShown_ = std::min(framesShown_ + 1, kSplitCanvasAfterFrames);
        if (!pieceAhead_) newCanvasProgram = PrepareNextPiece();
    }
    pieceAhead_ = false;
    const Viewport vp = Letterbox(dw, dh);
    uiScale_ = static_cast<float>(vp.width) / static_cast<float>(kCanvasWidth);
    sprites_.SetDrawScale(uiScale_);
    if (!uploadsBetweenFrames_) sprites_.UploadPrefetched();
    if (!warmSprites_.empty()) {
        sprites_.Prefetch(std::move(warmSprites_), SpriteCache::Need::Later);
        warmSprites_.clear();
    }
    Warm(list);
    glViewport(0, 0, dw, dh);
    // One clear of the whole drawable, colour, depth and stencil, every frame: a software
    // rasteriser clears a whole surface lazily, tile by tile as it draws, where a scissored
    // clear or a quad fills every pixel one by one. It is cheaper than leaving last frame's
    // pixels to paint over and testing against last frame's depth: a cleared tile is never
    // read back from memory. When the scene's backdrop covers the canvas, that one clear
    // paints the bars too; otherwise the canvas takes the sky and the bars are painted over
    // it afterwards. Stencil is cleared with depth, so a packed depth-stencil buffer is
    // filled rather than masked.
    const bool covered = !list.scene.valid || list.scene.covered;
    const glm::vec4 bg = list.scene.valid ? list.scene.background : glm::vec4(0.1f, 0.12f, 0.16f, 1.f);
    const glm::vec3 bars(bg.r * 0.35f, bg.g * 0.35f, bg.b * 0.4f);
    const glm::vec3 sky = list.scene.valid ? glm::mix(glm::vec3(list.scene.background), glm::vec3(1.f), 0.15f)
                                           : glm::vec3(0.12f, 0.14f, 0.2f);
    const glm::vec3 clear = covered ? bars : sky;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClearDepth(1.0);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (vp.width <= 0) return stats;
    glEnable(GL_SCISSOR_TEST);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    DrawBackground(list, stats);
    slotsUsed_ = {};
    if (list.scene.valid) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        SetCoverClipping(true);
        // Opaque shapes need no blending: without it the rasteriser never reads the colour
        // buffer back, which is most of a software frame's cost.
        glDisable(GL_BLEND);
        DrawMeshes(list, false, stats);
        // A software rasteriser compiles a new state's shader variant on this thread, while
        // its own threads wait for the frame's end to fill what was drawn before it. In the
        // frames that compile (the first few), a flush before a new state hands them that
        // to fill meanwhile.
        if (softwareGl_ && !shownFrame_) glFlush();
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        DrawShadows(list, stats);
        DrawMeshes(list, true, stats);
        SetCoverClipping(false);
        DrawBillboards(list, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    if (softwareGl_ && newCanvasProgram) glFlush();
    DrawUi(list, stats);
    // The bars: a darker shade of the theme's sky, so the canvas edge reads as framing.
    glClearColor(bars.r, bars.g, bars.b, 1.f);
    if (!covered && vp.x > 0) {
        glScissor(0, 0, vp.x, dh);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(vp.x + vp.width, 0, dw - vp.x - vp.width, dh);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!covered && vp.y > 0) {
        glScissor(0, 0, dw, vp.y);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, vp.y + vp.height, dw, dh - vp.y - vp.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    shownFrame_ = true;
    return stats;
}

bool GlRenderer::PrepareNextPiece() {
    if (lateState_ == LateState::Pending) {
        PrepareLate();
        return false;
    }
    // The next piece, so a screen dimmed at a run's start (a tutorial's first seconds) has it.
    if (flatState_ == LateState::Pending) return PrepareFlat();
    if (framesShown_ < kSplitCanvasAfterFrames) return false;
    if (splitState_ == LateState::Pending) return PrepareSplitUi();
    return shapeState_ == LateState::Pending && PrepareShapes();
}

void GlRenderer::BetweenFrames() {
    // Not after the first frame: a window's first frame is long already (its programs, the
    // start-up's work), and the gap after it would make the second one late; the second
    // frame makes its piece itself, as a frame without a session's gaps does.
    if (!open_ || !shownFrame_ || framesShown_ == 0) return;
    uploadsBetweenFrames_ = true;
    // The piece the next frame would make, counted as that frame counts.
    const int framesShown = framesShown_;
    framesShown_ = std::min(framesShown_ + 1, kSplitCanvasAfterFrames);
    const unsigned glyphProgram = uiGlyphProgram_, pictureProgram = uiProgram_, shapeProgram = uiShapeProgram_,
                   flatProgram = uiFlatProgram_;
    const bool lateMade = lateState_ == LateState::Ready;
    PrepareNextPiece();
    framesShown_ = framesShown;
    pieceAhead_ = true;
    // A program made here meets its variant here too, not in the frame that first draws
    // with it: that compile is as dear as a frame. One compile between two frames, and no
    // uploads beside it, so the gap it takes stays shorter than a frame's.
    if (softwareGl_ && uiGlyphProgram_ != glyphProgram) return CompileCanvasVariant(uiGlyphProgram_, false);
    if (softwareGl_ && uiProgram_ != pictureProgram) return CompileCanvasVariant(uiProgram_, true);
    if (softwareGl_ && uiShapeProgram_ != shapeProgram) return CompileCanvasVariant(uiShapeProgram_, false);
    if (softwareGl_ && uiFlatProgram_ != flatProgram) return CompileCanvasVariant(uiFlatProgram_, false);
    // The sparks' variant the gap after their program: the first burst of a run (the first
    // floor reached) compiled it in its frame.
    if (softwareGl_ && lateMade && !sparkVariantMade_) {
        sparkVariantMade_ = true;
        return CompileSparkVariant();
    }
    // The finished art goes up here rather than at the next frame's start, where the copies
    // into the driver lengthened the frame that took it in.
    sprites_.UploadPrefetched();
}

void GlRenderer::CompileCanvasVariant(unsigned program, bool picture) {
    // The canvas's draws have uploaded at least one quad by now; without one the variant is
    // compiled by the frame that draws, as it was.
    if (!program || uiCapacity_ < 3 * sizeof(UiVertex)) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphs_.texture());
    glActiveTexture(GL_TEXTURE0);
    // The white box is sampled as every sprite is: the picture program's one variant.
    if (picture) glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    DrawNothing(program, uiVao_, false, 0);
}

void GlRenderer::CompileSparkVariant() {
    if (!billboardProgram_) return;
    // Before the first sparks the instance buffer holds none: it gets one of nothing.
    const Billboard none;
    if (billboardCapacity_ < sizeof none) Upload(billboardVbo_, &none, sizeof none, billboardCapacity_);
    DrawNothing(billboardProgram_, billboardVao_, true, 1);
}

void GlRenderer::DrawNothing(unsigned program, unsigned vao, bool depthTested, int instances) {
    // The states the frame draws this program with: blending over the scene, depth tested
    // (and not written) for what stands in the scene, no culling or cover clipping.
    if (depthTested) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_CULL_FACE);
    SetCoverClipping(false);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // An empty scissor: the rasteriser makes the draw's state ready and fills no pixel.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glUseProgram(program);
    glBindVertexArray(vao);
    if (instances > 0) glDrawArraysInstanced(GL_TRIANGLES, 0, 6, instances);
    else glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void GlRenderer::SetCoverClipping(bool on) {
    if (gles_) return;
    for (int i = 0; i < SceneView::kCoverPlanes; ++i) {
        if (on) glEnable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
        else glDisable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
    }
}

// Looks each glyph up only for the side effect of having it in the atlas. NextCodepoint moves pos
// past the whole character, and line breaks are skipped because they have no glyph.
void GlRenderer::WarmGlyphs(std::string_view text, bool bold) {
    if (!textReady_) return;
    for (size_t pos = 0; pos < text.size();) {
        if (text[pos] == '\n') {
            ++pos;
            continue;
        }
        glyphs_.Get(NextCodepoint(text, &pos), bold);
    }
}

void GlRenderer::Warm(const DrawList& list) {
    for (const Sprite* s : list.warmSprites)
        if (!sprites_.Requested(s->path)) warmSprites_.push_back(s->path);
    // A text a piece: a page rasterises a new screen's captions between frames. A plain
    // text whose glyphs are all there has nothing to wait for.
    for (const WarmText& t : list.warmTexts) {
        if (!t.rich && glyphs_.Knows(*t.text, true)) continue;
        RunWhenFree(
            this,
            [this](const std::string& text, bool rich) {
                if (!rich) {
                    WarmGlyphs(text, true);
                    return;
                }
                ParseRichText(text, glm::vec4(1.f), 36.f, runs_);
                for (const TextRun& run : runs_) WarmGlyphs(run.text, run.bold);
            },
            *t.text, t.rich);
    }
}

void GlRenderer::DrawBackground(const DrawList& list, DrawStats& stats) {
    // A scene draws its own backdrop (the gradient quad and the ground plane); screens
    // without a camera get the gradient.
    if (list.scene.valid || !PrepareLate()) return;
    glDisable(GL_DEPTH_TEST);
    glUseProgram(skyProgram_);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.drawCalls;
}

void GlRenderer::UseMeshProgram(const SceneView& s) {
    glUseProgram(meshProgram_);
    if (meshUniformsOf_ != meshProgram_) {
        MeshUniforms& u = meshUniforms_;
        u.viewProj = Uniform(meshProgram_, "uViewProj");
        u.view = Uniform(meshProgram_, "uView");
        u.lightDir = Uniform(meshProgram_, "uLightDir");
        u.sky = Uniform(meshProgram_, "uSky");
        u.ground = Uniform(meshProgram_, "uGround");
        u.sun = Uniform(meshProgram_, "uSun");
        u.fog = Uniform(meshProgram_, "uFog");
        u.fogColor = Uniform(meshProgram_, "uFogColor");
        u.coverPlanes = Uniform(meshProgram_, "uCoverPlanes");
        meshUniformsOf_ = meshProgram_;
    }
    const MeshUniforms& u = meshUniforms_;
    const glm::mat4 viewProj = s.projection * s.view;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(s.view));
    glUniform3fv(u.lightDir, 1, glm::value_ptr(s.lightDirection));
    glUniform3fv(u.sky, 1, glm::value_ptr(s.skyAmbient));
    glUniform3fv(u.ground, 1, glm::value_ptr(s.groundAmbient));
    glUniform3fv(u.sun, 1, glm::value_ptr(s.sunColor));
    glUniform2f(u.fog, s.fogNear, s.fogFar);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(s.fogColor));
    glUniform4fv(u.coverPlanes, SceneView::kCoverPlanes, glm::value_ptr(s.coverPlanes[0]));
}

GlRenderer::BatchSlot& GlRenderer::NextBatchSlot(size_t shape) {
    std::vector<BatchSlot>& slots = batchSlots_[shape];
    const size_t k = slotsUsed_[shape]++;
    if (k == slots.size()) {
        BatchSlot& slot = slots.emplace_back();
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.instances);
        MeshVao(slot.vao, shapeVbo_[shape], slot.instances);
    }
    return slots[k];
}

void GlRenderer::DrawMeshes(const DrawList& list, bool transparent, DrawStats& stats) {
    if (list.instances.empty()) return;
    const SceneView& s = list.scene;
    UseMeshProgram(s);
    for (const MeshBatch& b : list.batches) {
        if (b.transparent != transparent || b.count == 0) continue;
        const size_t shape = static_cast<size_t>(b.shape);
        // The far side of an opaque closed shape is always hidden by its near side: not
        // rasterising it halves the pixels such a shape costs. Flat shapes show both sides,
        // and see-through ones let their far side show.
        const bool closed = b.shape != MeshShape::Quad && b.shape != MeshShape::Plane;
        if (!transparent && closed) {
            glEnable(GL_CULL_FACE);
            // Camera space looks down +z, a mirror of GL's: a triangle turned outward
            // counter-clockwise shows clockwise on screen, unless its transform mirrors it.
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        // The cover shape is cut where the ground in front hides it (the sky below the
        // horizon): its hidden pixels are then never rasterised, not merely failed by the
        // depth test. It lies in front of the other cover planes, so it drops them.
        const bool trim = b.trimmed && !gles_;
        if (trim) {
            const glm::vec4 planes[SceneView::kCoverPlanes] = {s.trimPlane, {0.f, 0.f, 0.f, 1.f}};
            glUniform4fv(meshUniforms_.coverPlanes, SceneView::kCoverPlanes, glm::value_ptr(planes[0]));
        }
        BatchSlot& slot = NextBatchSlot(shape);
        Upload(slot.instances, &list.instances[b.first], b.count * sizeof(MeshInstance), slot.capacity);
        glBindVertexArray(slot.vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, shapeVertices_[shape], static_cast<GLsizei>(b.count));
        if (trim) glUniform4fv(meshUniforms_.coverPlanes, SceneView::kCoverPlanes, glm::value_ptr(s.coverPlanes[0]));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(b.count);
    }
    glDisable(GL_CULL_FACE);
}

void GlRenderer::DrawShadows(const DrawList& list, DrawStats& stats) {
    if (list.shadows.empty()) return;
    shadowInstances_.clear();
    for (const BlobShadow& b : list.shadows) {
        MeshInstance& m = shadowInstances_.emplace_back();
        m.model = glm::mat4(glm::vec4(b.radius, 0.f, 0.f, 0.f), glm::vec4(0.f, 1.f, 0.f, 0.f),
                            glm::vec4(0.f, 0.f, b.radius, 0.f), glm::vec4(b.center, 1.f));
        m.color = {0.f, 0.f, 0.f, b.strength};
    }
    Upload(shadowVbo_, shadowInstances_.data(), shadowInstances_.size() * sizeof(MeshInstance), shadowCapacity_);
    UseMeshProgram(list.scene);
    glBindVertexArray(shadowVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, discVertices_, static_cast<GLsizei>(shadowInstances_.size()));
    ++stats.drawCalls;
}

void GlRenderer::DrawBillboards(const DrawList& list, DrawStats& stats) {
    if (list.billboards.empty() || !PrepareLate()) return;
    Upload(billboardVbo_, list.billboards.data(), list.billboards.size() * sizeof(Billboard), billboardCapacity_);
    glUseProgram(billboardProgram_);
    if (billboardUniformsOf_ != billboardProgram_) {
        billboardUniforms_ = {Uniform(billboardProgram_, "uViewProj"), Uniform(billboardProgram_, "uRight"),
                              Uniform(billboardProgram_, "uUp")};
        billboardUniformsOf_ = billboardProgram_;
    }
    const SceneView& s = list.scene;
    const glm::mat4 viewProj = s.projection * s.view;
    glUniformMatrix4fv(billboardUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(billboardUniforms_.right, 1, glm::value_ptr(s.cameraRight));
    glUniform3fv(billboardUniforms_.up, 1, glm::value_ptr(s.cameraUp));
    glBindVertexArray(billboardVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.billboards.size()));
    ++stats.drawCalls;
}

void GlRenderer::AddUiQuad(const CanvasRect& r, glm::vec4 uv, glm::vec4 color, float radius, float mode,
                           unsigned texture, glm::vec2 boxHalf, glm::vec2 boxOffset) {
    // Shapes (modes 2 to 4), flat fills (mode 5), glyphs (mode 1, the atlas on its own unit)
    // and pictures each have their program; pictures also break a batch at another texture.
    const bool flat = mode > 4.5f, shape = !flat && mode > 1.5f, glyph = !flat && !shape && mode > 0.5f;
    const glm::vec2 h = r.size * 0.5f;
    if (boxHalf.x < 0.f) boxHalf = h;
    const float xs[4] = {-1.f, 1.f, 1.f, -1.f}, ys[4] = {-1.f, -1.f, 1.f, 1.f};
    UiVertex v[4];
    glm::vec2 low(kCanvasWidth, kCanvasHeight), high(0.f);
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 local(xs[i] * h.x, ys[i] * h.y);
        // A turned item lays its pieces out unturned about its centre, then turns them all.
        const glm::vec2 at = uiTurn_ ? uiTurn_->Place(r.center + local - uiTurn_->center) : r.center + local;
        low = glm::min(low, at);
        high = glm::max(high, at);
        v[i] = {at.x, at.y,
                xs[i] < 0 ? uv.x : uv.z, ys[i] < 0 ? uv.w : uv.y,
                color.r, color.g, color.b, color.a,
                local.x + boxOffset.x, local.y + boxOffset.y, boxHalf.x, boxHalf.y,
                radius, mode};
    }
    // Pictures waiting off the canvas to slide in (the lucky box's title) or shrunk to
    // nothing would only cost a draw of their own.
    if (high.x <= 0.f || high.y <= 0.f || low.x >= kCanvasWidth || low.y >= kCanvasHeight || low.x >= high.x ||
        low.y >= high.y)
        return;
    const unsigned batchTexture = shape || glyph || flat ? 0U : texture;
    if (uiBatches_.empty() || uiBatches_.back().shape != shape || uiBatches_.back().glyphs != glyph ||
        uiBatches_.back().flat != flat || uiBatches_.back().texture != batchTexture)
        uiBatches_.push_back({static_cast<uint32_t>(uiVertices_.size()), 0, batchTexture, shape, glyph, flat});
    for (int i : {0, 1, 2, 0, 2, 3}) uiVertices_.push_back(v[i]);
    uiBatches_.back().count += 6;
}

void GlRenderer::AddBox(const CanvasRect& r, glm::vec4 color) {
    // Canvas pixels of rim the shape program keeps: more than its softened edge reaches in
    // (a screen pixel each way along both axes), so every pixel of the middle is one where
    // the shape program's box is wholly inside.
    const float rim = kFlatRimPixels / std::max(uiScale_, 1e-3f);
    const glm::vec2 half = r.size * 0.5f, inner = half - glm::vec2(rim);
    const bool large = inner.x * inner.y * 4.f * uiScale_ * uiScale_ >= kFlatMinPixels;
    // Never in the first frame, which compiles no more than it must.
    if (uiTurn_ || !large || inner.x <= 0.f || inner.y <= 0.f || !shownFrame_ || !FlatReady()) {
        AddUiQuad(r, {0, 0, 1, 1}, color, 0.f, 4.f, whiteTexture_);
        return;
    }
    AddUiQuad({r.center, inner * 2.f}, {0, 0, 1, 1}, color, 0.f, 5.f, whiteTexture_);
    // The four sides, each with its place in the whole box, so the edge is softened as when
    // the box is drawn in one piece. They meet the middle and each other along shared lines.
    const float x0 = r.center.x - half.x, x1 = r.center.x + half.x, y0 = r.center.y - half.y, y1 = r.center.y + half.y;
    const float ix0 = r.center.x - inner.x, ix1 = r.center.x + inner.x, iy0 = r.center.y - inner.y,
                iy1 = r.center.y + inner.y;
    const glm::vec4 sides[4] = {{x0, y0, x1, iy0}, {x0, iy1, x1, y1}, {x0, iy0, ix0, iy1}, {ix1, iy0, x1, iy1}};
    for (const glm::vec4& e : sides) {
        const glm::vec2 lo(e.x, e.y), hi(e.z, e.w), center = (lo + hi) * 0.5f;
        AddUiQuad({center, hi - lo}, {0, 0, 1, 1}, color, 0.f, 4.f, whiteTexture_, half, center - r.center);
    }
}

void GlRenderer::AddImage(const UiItem& item) {
    const float radius = std::min(28.f, std::min(item.rect.size.x, item.rect.size.y) * 0.22f);
    if (item.kind == UiKind::Box) {
        AddBox(item.rect, item.color);
    } else {
        const SpriteTexture& t = sprites_.Get(item.sprite->path);
        CanvasRect r = item.rect;
        glm::vec4 uv{0, 0, 1, 1};
        glm::vec2 boxHalf(-1.f), boxOffset(0.f);
        if (item.imageType == Image::Type::Filled) {
            // Fills from the left; the uncovered part is simply not drawn.
            const float full = r.size.x;
            r.size.x = full * item.fill;
            r.center.x -= (full - r.size.x) * 0.5f;
            uv.z = item.fill;
            boxHalf = item.rect.size * 0.5f;
            boxOffset = {-(full - r.size.x) * 0.5f, 0.f};
            if (item.fill <= 0.f) return;
        }
        if (!t.texture) {
            const bool round = item.sprite->name.find("Coin") != std::string::npos;
            // A mask decorates the control under it; as a stand-in box it must not hide it.
            const float alpha = item.sprite->name.find("Mask") != std::string::npos ? 0.3f : 1.f;
            const float rr = round ? std::min(item.rect.size.x, item.rect.size.y) * 0.5f : radius;
            glm::vec4 c = item.color * glm::vec4(SpriteFallbackColor(item.sprite->name), alpha);
            AddUiQuad(r, uv, c, rr, 2.f, whiteTexture_, boxHalf, boxOffset);
        } else if (item.imageType == Image::Type::Sliced) {
            // Nine pieces: corners keep their size, edges and middle stretch.
            const SliceGrid g = NineSlice(r.center, r.size, t);
            for (int iy = 0; iy < 3; ++iy)
                for (int ix = 0; ix < 3; ++ix) {
                    CanvasRect piece{{(g.xs[ix] + g.xs[ix + 1]) * 0.5f, (g.ys[iy] + g.ys[iy + 1]) * 0.5f},
                                     {g.xs[ix + 1] - g.xs[ix], g.ys[iy + 1] - g.ys[iy]}};
                    AddUiQuad(piece, {g.us[ix], g.vs[iy + 1], g.us[ix + 1], g.vs[iy]}, item.color, 0.f, 0.f, t.texture);
                }
        } else {
            AddUiQuad(r, uv, item.color, 0.f, 0.f, t.texture);
        }
    }
    if (item.focused) {
        CanvasRect ring = item.rect;
        ring.size += glm::vec2(20.f);
        AddUiQuad(ring, {0, 0, 1, 1}, {1.f, 1.f, 1.f, 0.95f}, radius + 10.f, 3.f, whiteTexture_);
    }
}

void GlRenderer::AddTextRuns() {
    for (const PlacedGlyph& p : layout_.glyphs()) {
        const TextRun& run = runs_[p.run];
        const Glyph& g = glyphs_.Get(p.codepoint, run.bold);
        if (!g.valid || g.maxX <= g.minX) continue;
        const float k = p.scale;
        CanvasRect q;
        q.size = {(g.maxX - g.minX) * k, (g.maxY - g.minY) * k};
        q.center = {p.x + (g.minX + g.maxX) * 0.5f * k, p.baseline + (g.minY + g.maxY) * 0.5f * k};
        AddUiQuad(q, {g.u0, g.v0, g.u1, g.v1}, run.color, 0.f, 1.f, 0);
    }
}

void GlRenderer::AddText(const UiItem& item) {
    if (!textReady_ || !item.text) return;
    if (item.kind == UiKind::RichText) {
        ParseRichText(*item.text, item.color, item.fontSize, runs_);
    } else {
        runs_.clear();
        runs_.push_back({*item.text, item.color, item.fontSize, false, false});
    }
    // Every run of a plain label is bold: the big round numerals of the screens.
    if (item.kind == UiKind::Text) runs_.back().bold = true;
    AtlasMetrics metrics(glyphs_);
    layout_.Lay(runs_, item.rect.center, item.rect.size, metrics);
    // Each glyph's cell carries its soft outline and drop shadow (the atlas bakes them).
    AddTextRuns();
}

void GlRenderer::DrawUiBatches(DrawStats& stats) {
    if (uiVertices_.empty()) return;
    // The whole canvas goes up in one upload before its first draw: the software rasteriser
    // finishes the queued draws that read a buffer before that buffer may be written again,
    // so refilling one buffer between draws made each picture wait for the ones before it.
    Upload(uiVbo_, uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex), uiCapacity_);
    // Pictures and glyphs whose own program is not made yet (in the first frames) are drawn
    // by the first frame's.
    const unsigned glyphProgram = uiGlyphProgram_ ? uiGlyphProgram_ : uiFirstProgram_;
    const unsigned pictureProgram = uiProgram_ ? uiProgram_ : uiFirstProgram_;
    unsigned program = 0, texture = 0;
    for (const UiBatch& b : uiBatches_) {
        if (b.shape && !PrepareShapes()) continue;
        const unsigned wanted = b.flat ? uiFlatProgram_ : b.shape ? uiShapeProgram_ : b.glyphs ? glyphProgram : pictureProgram;
        if (wanted != program) glUseProgram(program = wanted);
        if (!b.shape && !b.glyphs && !b.flat && b.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = b.texture);
        // The first frame's program samples unit 0 at glyph pixels too: a texture of another
        // kind there (the atlas, after an upload) would compile it once more.
        if (b.glyphs && program == uiFirstProgram_ && texture == 0) glBindTexture(GL_TEXTURE_2D, texture = whiteTexture_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
    }
}

void GlRenderer::DrawUi(const DrawList& list, DrawStats& stats) {
    // Glyph uploads bind the atlas on unit 0 and every flush binds its sprite there, so
    // unit 1 keeps the atlas for the whole of the UI.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphs_.texture());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    uiVertices_.clear();
    uiBatches_.clear();
    for (const UiItem& item : list.ui) {
        uiTurn_ = item.rect.Turned() ? &item.rect : nullptr;
        if (item.kind == UiKind::Text || item.kind == UiKind::RichText) AddText(item);
        else AddImage(item);
    }
    uiTurn_ = nullptr;
    if (list.pausedOverlay) {
        AddBox({{kCanvasWidth * 0.5f, kCanvasHeight * 0.5f}, {kCanvasWidth, kCanvasHeight}}, {0.02f, 0.03f, 0.08f, 0.6f});
        static const std::string kPaused = "PAUSED", kResume = "Tap or press a key to play on";
        UiItem title;
        title.kind = UiKind::Text;
        // Above the middle band of the canvas, where the screens keep their side controls
        // (the lobby's arrows): the hint must not run over them.
        title.rect = {{kCanvasWidth * 0.5f, kCanvasHeight * 0.64f}, {900.f, 160.f}};
        title.text = &kPaused;
        title.fontSize = 120.f;
        AddText(title);
        UiItem hint = title;
        hint.rect.center.y = kCanvasHeight * 0.57f;
        hint.rect.size.x = 760.f;
        hint.text = &kResume;
        hint.fontSize = 52.f;
        AddText(hint);
    }
    if (list.notice) {
        AddBox({{kCanvasWidth * 0.5f, kCanvasHeight - 110.f}, {kCanvasWidth, 160.f}}, {0.55f, 0.08f, 0.06f, 0.88f});
        UiItem line;
        line.kind = UiKind::Text;
        line.rect = {{kCanvasWidth * 0.5f, kCanvasHeight - 110.f}, {1040.f, 140.f}};
        line.text = list.notice;
        line.fontSize = 34.f;
        AddText(line);
    }
    DrawUiBatches(stats);
}

}  // namespace eng::desktop
