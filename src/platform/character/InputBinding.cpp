/*
 * Builds the default control table that a player starts from. The small helpers key(), axis() and
 * pad() each fill in part of a line, makeDefaults() lists the lines, and defaultBindings() keeps
 * the one finished table. Several lines may feed the same action; PlayerActions::read() merges
 * them, so adding a device means adding lines.
 */
#include "platform/character/InputBinding.h"

#include "platform/engine/Registry.h"

namespace cb {

void InputBinding::describe(Type<InputBinding>& t) {
    t.field("action", &InputBinding::action)
        .field("key", &InputBinding::key)
        .field("axis", &InputBinding::axis)
        .field("scale", &InputBinding::scale)
        .field("perSecond", &InputBinding::perSecond);
}

namespace {

// Leaves `axis` empty. The scale matters only for Move and Look, because a button fed by a key
// ignores it.
InputBinding key(const char* action, Key k, Vec3 scale = {1, 0, 0}) {
    InputBinding b;
    b.action = action;
    b.key = k;
    b.scale = scale;
    return b;
}

// Leaves `key` at None, which is needed because the reader looks at an axis only when the line has
// no key. For buttons scale.x is the threshold: the scroll wheel serves both weapon directions,
// with 0.5 or more for next and -0.5 or less for previous.
InputBinding axis(const char* action, const char* name, Vec3 scale, bool perSecond = false) {
    InputBinding b;
    b.action = action;
    b.axis = name;
    b.scale = scale;
    b.perSecond = perSecond;
    return b;
}

// Counts up from JoystickButton0, so pad(Start) is JoystickButton7. This needs the joystick keys
// to be numbered without gaps.
Key pad(int button) {
    return static_cast<Key>(static_cast<int>(Key::JoystickButton0) + button);
}

// Controller buttons as the backend numbers them.
enum PadButton { A = 0, B = 1, X = 2, Y = 3, LeftShoulder = 4, RightShoulder = 5, Start = 7 };
// These go through pad() like the other buttons; Left, Up and Right pick weapons 1, 2 and 3.
enum PadDirection { Up = 11, Left = 13, Right = 14 };

// Order matters for opposite keys: on equal strength the earlier line wins, so W beats S and A
// beats D when both are held. Look scales are degrees: a full stick at 160 per second turns about
// 2.7 degrees in a frame of 1/60 second, while the mouse turns 1.5 degrees per unit.
std::vector<InputBinding> makeDefaults() {
    return {
        // Keyboard and mouse.
        key("Move", Key::W, {0, 1, 0}),
        key("Move", Key::S, {0, -1, 0}),
        key("Move", Key::A, {-1, 0, 0}),
        key("Move", Key::D, {1, 0, 0}),
        key("Move", Key::UpArrow, {0, 1, 0}),
        key("Move", Key::DownArrow, {0, -1, 0}),
        key("Move", Key::LeftArrow, {-1, 0, 0}),
        key("Move", Key::RightArrow, {1, 0, 0}),
        axis("Look", "Mouse X", {1.5f, 0, 0}),
        axis("Look", "Mouse Y", {0, 1.5f, 0}),
        key("Fire", Key::Mouse0),
        key("Aim", Key::Mouse1),
        key("Crouch", Key::C),
        key("Crouch", Key::LeftControl),
        key("Jump", Key::Space),
        key("Walk", Key::LeftShift),
        key("WeaponNext", Key::E),
        key("WeaponPrevious", Key::Q),
        axis("WeaponNext", "Mouse ScrollWheel", {0.5f, 0, 0}),
        axis("WeaponPrevious", "Mouse ScrollWheel", {-0.5f, 0, 0}),
        key("Weapon1", Key::Alpha1),
        key("Weapon2", Key::Alpha2),
        key("Weapon3", Key::Alpha3),
        key("Reload", Key::R),
        // Escape (and a phone's back key) is the menus' back key, which pauses play too (BackKey).
        key("Pause", Key::P),
        // A game controller: sticks move and look, triggers aim and fire.
        axis("Move", "Horizontal", {1, 0, 0}),
        axis("Move", "Vertical", {0, 1, 0}),
        axis("Look", "Look X", {160, 0, 0}, true),
        axis("Look", "Look Y", {0, 110, 0}, true),
        axis("Aim", "Trigger Left", {0.4f, 0, 0}),
        axis("Fire", "Trigger Right", {0.4f, 0, 0}),
        key("Jump", pad(A)),
        key("Crouch", pad(B)),
        key("WeaponNext", pad(Y)),
        key("WeaponNext", pad(RightShoulder)),
        key("WeaponPrevious", pad(LeftShoulder)),
        key("Weapon1", pad(Left)),
        key("Weapon2", pad(Up)),
        key("Weapon3", pad(Right)),
        key("Reload", pad(X)),
        key("Pause", pad(Start)),
        // The on-screen touch controls, which write these axes.
        axis("Move", "Touch Move X", {1, 0, 0}),
        axis("Move", "Touch Move Y", {0, 1, 0}),
        axis("Look", "Touch Look X", {2, 0, 0}),
        axis("Look", "Touch Look Y", {0, 2, 0}),
        axis("Fire", "Touch Fire", {0.5f, 0, 0}),
        axis("Aim", "Touch Aim", {0.5f, 0, 0}),
        axis("Crouch", "Touch Crouch", {0.5f, 0, 0}),
        axis("Jump", "Touch Jump", {0.5f, 0, 0}),
        axis("WeaponNext", "Touch Weapon", {0.5f, 0, 0}),
        axis("Reload", "Touch Reload", {0.5f, 0, 0}),
    };
}

}  // namespace

const std::vector<InputBinding>& defaultBindings() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. remapped() works on a copy and leaves this table as it is.
    static const std::vector<InputBinding> table = makeDefaults();
    return table;
}

}  // namespace cb
