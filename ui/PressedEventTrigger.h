#pragma once
// Hold-to-repeat for a UI control: while the pointer is held down on it, onPressed fires
// once per frame; letting go on it fires onPressedUp once; sliding off it stops silently.
// The engine's UI event system calls the three pointer handlers.
#include <functional>
#include <vector>

#include "platform/World.h"

class PressedEventTrigger : public eng::Behaviour {
public:
    std::vector<std::function<void()>> onPressed;
    std::vector<std::function<void()>> onPressedUp;

    void Init() { isPointerDown = false; }
    void OnPointerDown() { isPointerDown = true; }
    void OnPointerUp();
    void OnPointerExit() { isPointerDown = false; }
    bool IsPointerDown() const { return isPointerDown; }

protected:
    void Update() override;

private:
    bool isPointerDown = false;
};
