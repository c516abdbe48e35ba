/*
 * Looks from its own position along the camera's forward axis, so it stays parallel to the view
 * plane and does not point at the camera.
 */
#include "presentation/Billboard.h"

void Billboard::LateUpdate() {
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const glm::quat rot = cam->transform()->rotation();
    eng::Transform* t = transform();
    t->LookAt(t->position() + rot * eng::dir::forward, rot * eng::dir::up);
}
