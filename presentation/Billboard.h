#pragma once
// Turns a flat object to face the same way as the main camera, every frame.
#include "platform/Presentation.h"
#include "platform/World.h"

class Billboard : public eng::Behaviour {
protected:
    void LateUpdate() override;
};
