#pragma once
// What a key, a controller button or a pointer means to the game, before it reaches the
// engine's input. One table for every device, so the keyboard, the pad and the mouse
// can never disagree about what "left" is.
#include <SDL.h>

namespace eng::desktop {

enum class Command { None, Left, Right, Back, PressFocused, FocusNext, FocusPrevious, ToggleFullscreen, Quit };

Command MapKey(SDL_Keycode key, Uint16 modifiers);
Command MapControllerButton(SDL_GameControllerButton button);
// An analogue stick pushed past the dead zone counts as the d-pad; none inside it.
Command MapControllerAxis(SDL_GameControllerAxis axis, Sint16 value);
inline constexpr Sint16 kStickDeadZone = 16000;

const char* CommandName(Command c);

}  // namespace eng::desktop
