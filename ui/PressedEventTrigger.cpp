/*
 * Turns pointer state into calls: Update fires onPressed while the flag is set, and release fires
 * onPressedUp.
 */
#include "ui/PressedEventTrigger.h"

namespace {
void Fire(const std::vector<std::function<void()>>& event) {
    for (size_t i = 0; i < event.size(); ++i)
        if (event[i]) event[i]();
}
}  // namespace

void PressedEventTrigger::OnPointerUp() {
    // Cleared first, so the release handlers already see the pointer as up.
    isPointerDown = false;
    Fire(onPressedUp);
}

void PressedEventTrigger::Update() {
    if (isPointerDown) Fire(onPressed);
}
