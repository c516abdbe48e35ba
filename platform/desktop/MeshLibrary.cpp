/*
 * Builds triangle lists for the unit shapes and the blob shadow, as plain vertex vectors with no
 * state shared between calls. BuildUnitShape picks the shape: round ones describe half an outline,
 * which Lathe turns about the y axis, while the box, quad and plane give their corners directly.
 * Both routes end in Tri, which works out the face normal and settles the winding from a rough
 * outward direction. The shadow disc bypasses Tri, because its normals carry opacity in their
 * length and must not be unit length.
 */
#include "platform/desktop/MeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::desktop {

namespace {

// Only the sign of outward's dot product with the face normal counts, so it may be approximate and
// of any length.
void Tri(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // The cross product is as long as twice the triangle's area. Corners that coincide or line up
    // give almost zero, and dividing by that would spoil the normal, so the triangle is dropped.
    if (len < 1e-8f) return;
    n /= len;
    // Keep every normal pointing out of the shape, whatever order the corners came in.
    if (glm::dot(n, outward) < 0.f) {
        n = -n;
        // Exchanging two corners reverses the winding together with the normal, so the two still
        // agree.
        std::swap(b, c);
    }
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

// Splits along the a-c diagonal: the corners must go round the outline in order and lie in one
// plane, or the halves get different normals.
void Quad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
    Tri(out, a, b, c, outward);
    Tri(out, a, c, d, outward);
}

std::vector<MeshVertex> Box() {
    std::vector<MeshVertex> v;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-0.5f, 0.5f}) {
            glm::vec3 n(0.f);
            n[axis] = s * 2.f;
            // The other two axes in cyclic order: for axis 1 (y), u is 2 (z) and w is 0 (x). Both
            // signs of s list the corners the same way round, and Tri turns over the face that
            // needs it.
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            glm::vec3 c[4];
            const float du[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, dw[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int i = 0; i < 4; ++i) {
                c[i][axis] = s;
                c[i][u] = du[i];
                c[i][w] = dw[i];
            }
            Quad(v, c[0], c[1], c[2], c[3], n);
        }
    return v;
}

// Rings of a surface of revolution around y: radius and height per ring, low-poly sides.
std::vector<MeshVertex> Lathe(const std::vector<glm::vec2>& profile, int sides) {
    std::vector<MeshVertex> v;
    auto at = [&](size_t ring, int side) {
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(side) / static_cast<float>(sides);
        return glm::vec3(profile[ring].x * std::cos(a), profile[ring].y, profile[ring].x * std::sin(a));
    };
    for (size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < sides; ++s) {
            const glm::vec3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            const float midY = (profile[r].y + profile[r + 1].y) * 0.5f;
            glm::vec3 out = (a + b + c + d) * 0.25f;
            // Flat caps face along y; sides face away from the axis.
            if (std::abs(profile[r].y - profile[r + 1].y) < 1e-6f) out = {0.f, midY > 0.f ? 1.f : -1.f, 0.f};
            else out.y -= midY * 0.5f;
            // On a ring of radius zero two corners meet (a and b below, c and d above), so one
            // triangle fills the strip. The test has a tolerance because the sine of a float pi,
            // at the sphere's top, is not exactly zero.
            if (profile[r].x < 1e-6f) Tri(v, a, c, d, out);
            else if (profile[r + 1].x < 1e-6f) Tri(v, a, b, c, out);
            else Quad(v, a, b, c, d, out);
        }
    return v;
}

std::vector<MeshVertex> Sphere() {
    std::vector<glm::vec2> p;
    constexpr int rings = 6;
    for (int i = 0; i <= rings; ++i) {
        const float a = std::numbers::pi_v<float> * static_cast<float>(i) / rings;
        // Runs from the bottom pole to the top: i = 0 gives (0, -0.5), i = 1 (30 degrees) gives
        // (0.25, -0.433) and i = 3 the equator, (0.5, 0).
        p.push_back({0.5f * std::sin(a), -0.5f * std::cos(a)});
    }
    return Lathe(p, 10);
}

std::vector<MeshVertex> Capsule() {
    std::vector<glm::vec2> p;
    constexpr int capRings = 3;
    for (int i = 0; i <= capRings; ++i) {
        const float a = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / capRings;
        // Each cap is 0.5 in radius but only 0.25 high, which keeps the whole capsule one unit
        // tall. This loop ends at (0.5, -0.25) and the next starts at (0.5, 0.25); the strip
        // between them is the straight wall.
        p.push_back({0.5f * std::sin(a), -0.25f - 0.25f * std::cos(a)});
    }
    for (int i = 0; i <= capRings; ++i) {
        const float a = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / capRings;
        p.push_back({0.5f * std::cos(a), 0.25f + 0.25f * std::sin(a)});
    }
    return Lathe(p, 10);
}

}  // namespace

std::vector<MeshVertex> BuildShadowDisc() {
    constexpr int kSides = 16, kRings = 4;
    constexpr float kSolid = 0.25f;
    auto at = [](float r, int side) {
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(side) / static_cast<float>(kSides);
        // The clamp holds t at 0 inside the solid part. Halfway through the fade, at r = 0.625, t
        // is 0.5, the opacity 0.5 and the normal's length 1.5.
        const float t = std::clamp((r - kSolid) / (1.f - kSolid), 0.f, 1.f);
        const float opacity = 1.f - t * t * (3.f - 2.f * t);
        return MeshVertex{{r * std::cos(a), 0.f, r * std::sin(a)}, {0.f, 2.f - opacity, 0.f}};
    };
    std::vector<MeshVertex> v;
    for (int s = 0; s < kSides; ++s) {
        for (const MeshVertex& m : {at(0.f, s), at(kSolid, s), at(kSolid, s + 1)}) v.push_back(m);
        for (int ring = 0; ring < kRings; ++ring) {
            // Opacity is set only at vertices, so the fade is cut into rings that follow the
            // curve: the first runs from 0.25 to 0.4375.
            const float r0 = kSolid + (1.f - kSolid) * static_cast<float>(ring) / kRings;
            const float r1 = kSolid + (1.f - kSolid) * static_cast<float>(ring + 1) / kRings;
            for (const MeshVertex& m : {at(r0, s), at(r1, s), at(r1, s + 1), at(r0, s), at(r1, s + 1), at(r0, s + 1)})
                v.push_back(m);
        }
    }
    return v;
}

std::vector<MeshVertex> BuildUnitShape(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box: return Box();
        case MeshShape::Sphere: return Sphere();
        // Profiles go from bottom to top and start and end on the axis, which closes the shape;
        // two neighbouring rings at one height make a flat cap.
        case MeshShape::Cylinder: return Lathe({{0.f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.f, 0.5f}}, 12);
        case MeshShape::Cone: return Lathe({{0.f, -0.5f}, {0.5f, -0.5f}, {0.f, 0.5f}}, 12);
        case MeshShape::Capsule: return Capsule();
        case MeshShape::Quad: {
            std::vector<MeshVertex> v;
            Quad(v, {-0.5f, -0.5f, 0.f}, {0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {-0.5f, 0.5f, 0.f}, {0.f, 0.f, -1.f});
            return v;
        }
        case MeshShape::Plane: {
            std::vector<MeshVertex> v;
            Quad(v, {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}, {-0.5f, 0.f, 0.5f}, {0.f, 1.f, 0.f});
            return v;
        }
    }
    // Reached only by a value outside the cases above, which yields no triangles.
    return {};
}

}  // namespace eng::desktop
