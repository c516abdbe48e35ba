#pragma once
// The unit shapes every MeshRenderer scales: low-poly and flat-shaded (each face has its
// own vertices and normal), one unit across, centred on the origin. A quad faces the
// camera (-z); a plane lies flat, facing up.
#include <glm/glm.hpp>
#include <vector>

#include "platform/Presentation.h"

namespace eng::desktop {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Triangles (three vertices each) of a unit shape.
std::vector<MeshVertex> BuildUnitShape(MeshShape shape);

// A blob shadow: a flat disc of radius 1 facing up, solid out to a quarter of the radius,
// fading to nothing at the rim as 1 - smoothstep(0.25, 1, r). The length of a normal
// carries the opacity, 2 - length (1 for the unit normals of every other shape): the disc
// is then drawn by the mesh program, with the compiled variant see-through shapes use,
// instead of a program of its own.
std::vector<MeshVertex> BuildShadowDisc();

}  // namespace eng::desktop
