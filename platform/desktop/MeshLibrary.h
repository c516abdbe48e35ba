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

}  // namespace eng::desktop
