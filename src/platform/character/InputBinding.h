#pragma once
// One line of the player's binding table: which key, button or named input axis feeds which action.
// The table is data (a PlayerController's `bindings`, or defaultBindings()), so remapping a control
// changes a line of it, not code.
//
// Actions: "Move" and "Look" (two-way: x right, y up/forward), and the buttons "Fire", "Aim", "Crouch",
// "Jump", "Walk", "WeaponNext", "WeaponPrevious", "Weapon1", "Weapon2", "Weapon3", "Pause", "Reload".
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace cb {

template <class T>
class Type;

struct InputBinding {
    std::string action;
    // A key, a mouse button or a controller button (JoystickButtonN) ...
    Key key = Key::None;
    // ... or a named axis of the input ("Horizontal", "Mouse X", "Trigger Right", "Touch Fire", ...).
    std::string axis;
    // Move and Look: a key pushes this way; an axis's value is multiplied by x for the x part and by y
    // for the y part (Look: degrees per unit). A button fed by an axis is pressed while the value reaches
    // scale.x (a negative scale.x: falls to it or below).
    Vec3 scale{1, 0, 0};
    // Look: the axis is a rate per second (a stick), not this frame's movement (the mouse, a finger).
    bool perSecond = false;

    static void describe(Type<InputBinding>& t);
};

// Keyboard and mouse, a game controller and the on-screen touch controls, all at once.
const std::vector<InputBinding>& defaultBindings();

}  // namespace cb
