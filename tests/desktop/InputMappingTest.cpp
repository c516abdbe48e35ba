/*
 * Checks the translation of raw SDL input into the game's commands, with tables of inputs and
 * expected results. Keys are looked up together with their modifiers, buttons by themselves, and
 * stick axes with their position. The mapping functions take plain values, so no window, event
 * queue or connected controller is needed. Input without a meaning must give Command::None.
 */
#include "platform/desktop/InputMapping.h"

#include <gtest/gtest.h>

namespace eng::desktop {
namespace {

TEST(InputMapping, KeysMeanTheSameAsTheirButtons) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        Command want;
    };
    // Modifiers can change a key's meaning: Return presses the focused button, but with Alt it
    // toggles fullscreen. Q quits only with Ctrl, on either side.
    const Case cases[] = {
        {SDLK_LEFT, 0, Command::Left},         {SDLK_a, 0, Command::Left},
        {SDLK_RIGHT, 0, Command::Right},       {SDLK_d, 0, Command::Right},
        {SDLK_ESCAPE, 0, Command::Back},       {SDLK_BACKSPACE, 0, Command::Back},
        {SDLK_AC_BACK, 0, Command::Back},      {SDLK_F11, 0, Command::ToggleFullscreen},
        {SDLK_RETURN, KMOD_LALT, Command::ToggleFullscreen}, {SDLK_RETURN, 0, Command::PressFocused},
        {SDLK_SPACE, 0, Command::PressFocused}, {SDLK_q, KMOD_LCTRL, Command::Quit},
        {SDLK_q, KMOD_RCTRL, Command::Quit},   {SDLK_q, 0, Command::None},
        {SDLK_a, KMOD_LCTRL, Command::None},   // a shortcut, not a climb
        {SDLK_d, KMOD_LALT, Command::None},    {SDLK_z, 0, Command::None},
        {SDLK_TAB, 0, Command::FocusNext},     {SDLK_TAB, KMOD_LSHIFT, Command::FocusPrevious},
        {SDLK_DOWN, 0, Command::FocusNext},    {SDLK_UP, 0, Command::FocusPrevious},
    };
    // The message names the key and the command it gave, since the numbers alone would be hard to
    // read.
    for (const Case& c : cases)
        EXPECT_EQ(MapKey(c.key, c.mod), c.want) << SDL_GetKeyName(c.key) << " mod " << c.mod << " gave "
                                                << CommandName(MapKey(c.key, c.mod));
}

TEST(InputMapping, ControllerFollowsTheStandardLayout) {
    struct Case {
        SDL_GameControllerButton button;
        Command want;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Command::Left},      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Command::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Command::Right},    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Command::Right},
        {SDL_CONTROLLER_BUTTON_A, Command::PressFocused},      {SDL_CONTROLLER_BUTTON_B, Command::Back},
        {SDL_CONTROLLER_BUTTON_BACK, Command::Back},           {SDL_CONTROLLER_BUTTON_Y, Command::None},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Command::FocusPrevious}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Command::FocusNext},
    };
    for (const Case& c : cases) EXPECT_EQ(MapControllerButton(c.button), c.want) << c.button;

    struct AxisCase {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Command want;
    };
    // The dead zone's edge belongs to the active side: exactly kStickDeadZone gives Right, while
    // one step inside it gives None. -32768 is tested because its negation does not fit in Sint16.
    // The vertical axis gives no command even at full tilt.
    const AxisCase axes[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, Command::Left}, {SDL_CONTROLLER_AXIS_LEFTX, 32767, Command::Right},
        {SDL_CONTROLLER_AXIS_LEFTX, -kStickDeadZone + 1, Command::None},  // inside the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone, Command::Right},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, Command::None},
    };
    for (const AxisCase& c : axes) EXPECT_EQ(MapControllerAxis(c.axis, c.value), c.want) << c.axis << " " << c.value;
}

}  // namespace
}  // namespace eng::desktop
