/*
 * Keeps the player's own look settings and key remaps, and lays the remaps over a binding table.
 * remappableControls() is the list everything goes by: findControl() looks names up in it,
 * onRead() checks loaded remaps against it, and remapped() uses it to find which lines to replace.
 * Each change of the remaps raises version_, which PlayerController compares to know when to bind
 * again.
 */
#include "platform/character/PlayerInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace cb {

namespace {
// Compares only signs, so a scale of {0, 0.5, 0} still counts as forward. A diagonal {1, 1, 0}
// matches none of the four Move controls.
bool sameWay(const Vec3& a, const Vec3& b) {
    auto sign = [](float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    return sign(a.x) == sign(b.x) && sign(a.y) == sign(b.y);
}

// A key line of the control (for Move, pushing its way).
bool belongs(const InputBinding& line, const RemappableControl& control, InputDevice device) {
    PlayerAction action{};
    // Lines fed by an axis never belong to a control, so remapping a key leaves sticks, triggers
    // and touch controls working.
    if (line.key == Key::None || !parsePlayerAction(line.action, &action) || action != control.action)
        return false;
    if (deviceOf(line.key) != device) return false;
    return control.action != PlayerAction::Move || sameWay(line.scale, control.scale);
}
}  // namespace

// Except for the four Move entries, a control's name must equal its action's name, because
// remapped() writes it into the new line as the action.
const std::vector<RemappableControl>& remappableControls() {
    static const std::vector<RemappableControl> controls = {
        {"MoveForward", "Move forward", PlayerAction::Move, {0, 1, 0}},
        {"MoveBack", "Move back", PlayerAction::Move, {0, -1, 0}},
        {"MoveLeft", "Move left", PlayerAction::Move, {-1, 0, 0}},
        {"MoveRight", "Move right", PlayerAction::Move, {1, 0, 0}},
        {"Jump", "Jump", PlayerAction::Jump, {1, 0, 0}},
        {"Crouch", "Crouch", PlayerAction::Crouch, {1, 0, 0}},
        {"Walk", "Walk", PlayerAction::Walk, {1, 0, 0}},
        {"Fire", "Fire", PlayerAction::Fire, {1, 0, 0}},
        {"Aim", "Aim", PlayerAction::Aim, {1, 0, 0}},
        {"Reload", "Reload", PlayerAction::Reload, {1, 0, 0}},
        {"WeaponNext", "Next weapon", PlayerAction::WeaponNext, {1, 0, 0}},
        {"WeaponPrevious", "Previous weapon", PlayerAction::WeaponPrevious, {1, 0, 0}},
        {"Weapon1", "Weapon 1", PlayerAction::Weapon1, {1, 0, 0}},
        {"Weapon2", "Weapon 2", PlayerAction::Weapon2, {1, 0, 0}},
        {"Weapon3", "Weapon 3", PlayerAction::Weapon3, {1, 0, 0}},
        {"Pause", "Pause", PlayerAction::Pause, {1, 0, 0}},
    };
    return controls;
}

const RemappableControl* findControl(const std::string& name) {
    for (const RemappableControl& c : remappableControls()) {
        // Points into the static list, so the pointer stays valid for the rest of the program.
        if (name == c.name) return &c;
    }
    return nullptr;
}

InputDevice deviceOf(Key key) {
    // Whatever lies outside the joystick range counts as keyboard or mouse, Key::None included, so
    // callers test for None first.
    return key >= Key::JoystickButton0 && key <= Key::JoystickButton19 ? InputDevice::Controller
                                                                       : InputDevice::KeyboardMouse;
}

void InputRemap::describe(Type<InputRemap>& t) {
    t.required("control", &InputRemap::control)
        .field("device", &InputRemap::device)
        .field("key", &InputRemap::key);
}

// Rejects a remap with an unknown control, listing the valid names, or with a key from the other
// device. Key::None passes, since it means the control has no key.
void InputRemap::onRead(RecordRead& r) {
    if (!findControl(control)) {
        std::string names;
        for (const RemappableControl& c : remappableControls())
            names += (names.empty() ? "" : ", ") + std::string(c.name);
        r.fail("control", "no control named \"" + control + "\" (" + names + ")");
    } else if (key != Key::None && deviceOf(key) != device) {
        r.fail("key", keyName(key) + " is not a key of the " +
                          (device == InputDevice::Controller ? "controller" : "keyboard or mouse"));
    }
}

std::vector<InputBinding> remapped(const std::vector<InputBinding>& table,
                                   const std::vector<InputRemap>& remaps) {
    std::vector<InputBinding> out = table;
    for (const InputRemap& r : remaps) {
        const RemappableControl* control = findControl(r.control);
        // An unknown control is skipped here, as remaps can also arrive through remap() without
        // the check in onRead().
        if (!control) continue;
        std::erase_if(out, [&](const InputBinding& line) { return belongs(line, *control, r.device); });
        // The old lines are already gone, so a remap to None leaves the control unbound on this
        // device.
        if (r.key == Key::None) continue;
        InputBinding line;
        // The four directions share the action "Move" and differ only in the scale copied below.
        line.action = control->action == PlayerAction::Move ? "Move" : r.control;
        line.key = r.key;
        line.scale = control->scale;
        out.push_back(std::move(line));
    }
    return out;
}

// Gives the keys in table order, and an empty list when the control has none on this device. Pass
// a table from remapped() to get the player's current keys.
std::vector<Key> keysOf(const std::vector<InputBinding>& table, const RemappableControl& control,
                        InputDevice device) {
    std::vector<Key> keys;
    for (const InputBinding& line : table) {
        if (belongs(line, control, device)) keys.push_back(line.key);
    }
    return keys;
}

PlayerInput& PlayerInput::of(const Engine& engine) {
    return engine.context<PlayerInput>();
}

void PlayerInput::setLook(float sensitivity, bool invertY) {
    // NaN or infinity becomes 1, as a clamp alone would let NaN through; 20 becomes 10. version_
    // stays as it is, because look settings are read each frame and need no new binding.
    lookSensitivity_ = std::isfinite(sensitivity) ? std::clamp(sensitivity, 0.1f, 10.0f) : 1.0f;
    invertY_ = invertY;
}

void PlayerInput::remap(InputRemap r) {
    // Keeps at most one remap per control and device. `r` is the function's own copy, so erasing
    // cannot touch it.
    std::erase_if(remaps_,
                  [&](const InputRemap& old) { return old.control == r.control && old.device == r.device; });
    remaps_.push_back(std::move(r));
    ++version_;
}

void PlayerInput::setRemaps(std::vector<InputRemap> remaps) {
    remaps_.clear();
    for (InputRemap& r : remaps) {
        // Of several remaps for the same control and device, the last one wins, as if each had
        // gone through remap().
        std::erase_if(remaps_, [&](const InputRemap& old) {
            return old.control == r.control && old.device == r.device;
        });
        remaps_.push_back(std::move(r));
    }
    // Raised once for the whole list, also for an empty one, so going back to the plain table is
    // noticed too.
    ++version_;
}

}  // namespace cb
