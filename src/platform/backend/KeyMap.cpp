/*
 * Translates SDL key codes, controller buttons and controller axes into the game's keys, axis
 * names and axis values. The functions keep no state, so each answer depends only on its
 * arguments. Runs of keys are mapped by offset, which needs the game's Key values to follow one
 * another in the same order as SDL's; the rest go through switches. Unknown input gives Key::None
 * or a null name, which callers have to expect.
 */
#include "platform/backend/KeyMap.h"

#include <algorithm>
#include <cmath>

namespace cb {

namespace {
Key bySymbol(SDL_Keycode k);
}  // namespace

// The key code, which follows the keyboard layout, decides first. The scancode is asked only when
// the code maps to nothing, to catch a back key that arrives under another code.
Key keyFromSdl(SDL_Keycode k, SDL_Scancode scancode) {
    const Key key = bySymbol(k);
    if (key == Key::None && scancode == SDL_SCANCODE_AC_BACK) return Key::Escape;
    return key;
}

namespace {
Key bySymbol(SDL_Keycode k) {
    // SDL's letter codes are the lower-case ASCII values, so SDLK_c is 2 past SDLK_a and gives the
    // key 2 past Key::A.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    // A range of its own, because SDL's codes for F13 onwards do not follow on from F12.
    if (k >= SDLK_F13 && k <= SDLK_F15) return static_cast<Key>(static_cast<int>(Key::F13) + (k - SDLK_F13));
    // SDL numbers the keypad 1 to 9 and puts 0 after 9, so zero cannot join this range and has its
    // own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_PAUSE:
            return Key::Pause;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;  // a phone's back key
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_KP_0:
            return Key::Keypad0;
        case SDLK_KP_PERIOD:
            return Key::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return Key::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return Key::KeypadMultiply;
        case SDLK_KP_MINUS:
            return Key::KeypadMinus;
        case SDLK_KP_PLUS:
            return Key::KeypadPlus;
        case SDLK_KP_ENTER:
            return Key::KeypadEnter;
        case SDLK_KP_EQUALS:
            return Key::KeypadEquals;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_LALT:
            return Key::LeftAlt;
        default:
            // Also the answer that lets keyFromSdl() try the scancode.
            return Key::None;
    }
}
}  // namespace

// Gives each button a fixed offset from JoystickButton0, so the fifteen keys from there on must be
// consecutive. The offsets are spelled out because SDL's own order differs: its left shoulder is 9
// but maps to 4 here, and its start button is 6 but maps to 7.
Key keyFromController(Uint8 b) {
    int n = -1;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            n = 0;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            n = 1;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            n = 2;
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            n = 3;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            n = 4;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            n = 5;
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            n = 6;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            n = 7;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            n = 8;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            n = 9;
            break;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            n = 10;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            n = 11;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            n = 12;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            n = 13;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            n = 14;
            break;
        default:
            // Buttons outside the table leave here, so the cast below never sees the starting -1.
            return Key::None;
    }
    return static_cast<Key>(static_cast<int>(Key::JoystickButton0) + n);
}

// Returns string literals, which the caller need not free, or null for an axis without a name.
const char* controllerAxisName(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return "Horizontal";
        case SDL_CONTROLLER_AXIS_LEFTY:
            return "Vertical";
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return "Look X";
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return "Look Y";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return "Trigger Left";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return "Trigger Right";
        default:
            return nullptr;
    }
}

// Turns a raw reading into -1 to 1 for sticks and 0 to 1 for triggers. Stick values past the dead
// zone are not rescaled, so the output steps from 0 straight to about 0.2 at its edge: raw 6000 is
// 0.18 and reads 0, raw 8000 reads about 0.24.
float controllerAxisValue(Uint8 axis, Sint16 raw) {
    // Worn sticks rest a little off centre; below this they read as centred.
    constexpr float kDeadZone = 0.2f;
    // The raw range is lopsided: -32768 divided by 32767 falls just below -1, and the clamp brings
    // it back.
    const float f = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            // Triggers get no dead zone, so a light pull counts; negative readings become 0.
            return std::max(f, 0.0f);
        case SDL_CONTROLLER_AXIS_LEFTY:
        case SDL_CONTROLLER_AXIS_RIGHTY:
            // SDL counts down as positive; the game counts up.
            return std::fabs(f) < kDeadZone ? 0.0f : -f;
        default:
            return std::fabs(f) < kDeadZone ? 0.0f : f;
    }
}

}  // namespace cb
