/*
 * Stateless lookups turn a single SDL key, pad button or stick reading into a Command, and
 * CommandName turns a Command into a short word. Each mapper looks only at its arguments, so a key
 * or stick that stays down gives the same answer on each call. Input without a meaning comes back
 * as Command::None rather than as an error.
 */
#include "platform/desktop/InputMapping.h"

namespace eng::desktop {

Command MapKey(SDL_Keycode key, Uint16 mod) {
    // The SDL masks cover the left and right modifier together, so either Ctrl or either Alt
    // counts.
    const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
    switch (key) {
        case SDLK_LEFT:
        // Held modifiers cancel movement, so Ctrl+A or Alt+Left does not also steer.
        case SDLK_a: return ctrl || alt ? Command::None : Command::Left;
        case SDLK_RIGHT:
        case SDLK_d: return ctrl || alt ? Command::None : Command::Right;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return Command::Back;
        case SDLK_F11: return Command::ToggleFullscreen;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return alt ? Command::ToggleFullscreen : Command::PressFocused;
        case SDLK_SPACE: return Command::PressFocused;
        case SDLK_TAB: return (mod & KMOD_SHIFT) ? Command::FocusPrevious : Command::FocusNext;
        case SDLK_UP: return Command::FocusPrevious;
        case SDLK_DOWN: return Command::FocusNext;
        case SDLK_q: return ctrl ? Command::Quit : Command::None;
        default: return Command::None;
    }
}

Command MapControllerButton(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Command::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Command::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Command::FocusPrevious;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Command::FocusNext;
        case SDL_CONTROLLER_BUTTON_A: return Command::PressFocused;  // the south face button
        case SDL_CONTROLLER_BUTTON_B:                                // the east face button
        case SDL_CONTROLLER_BUTTON_BACK: return Command::Back;
        default: return Command::None;
    }
}

// Both limits are inclusive: 16000 gives Right, -16000 gives Left, and 15999 still gives None.
Command MapControllerAxis(SDL_GameControllerAxis axis, Sint16 value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX) return Command::None;
    if (value <= -kStickDeadZone) return Command::Left;
    if (value >= kStickDeadZone) return Command::Right;
    return Command::None;
}

const char* CommandName(Command c) {
    switch (c) {
        case Command::None: return "none";
        case Command::Left: return "left";
        case Command::Right: return "right";
        case Command::Back: return "back";
        case Command::PressFocused: return "press";
        case Command::FocusNext: return "next";
        case Command::FocusPrevious: return "previous";
        case Command::ToggleFullscreen: return "fullscreen";
        case Command::Quit: return "quit";
    }
    // Reached only by a value outside the enumerators, such as a bad cast; the result is a string
    // literal, never null.
    return "?";
}

}  // namespace eng::desktop
