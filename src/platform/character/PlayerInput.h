#pragma once
// The player's own say in how the player controllers of one engine read the input
// (PlayerInput::of(engine)): look sensitivity, an inverted vertical look, and keys remapped over the
// binding table. A remap names a control (one action, or one way of Move) and a kind of device; it
// takes the place of every key line of that control on that device, so rebinding Jump on the keyboard
// leaves the pad's A and the touch button alone.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/character/InputBinding.h"
#include "platform/character/PlayerActions.h"

namespace cb {

class Engine;
class RecordRead;

enum class InputDevice { KeyboardMouse, Controller };

// A control the player can rebind, in the order an options screen lists them.
struct RemappableControl {
    const char* name;   // "MoveForward", "Jump", ...
    const char* label;  // "Move forward", "Jump", ...
    PlayerAction action;
    Vec3 scale;  // Move: the way it pushes; other actions: {1, 0, 0}
};
const std::vector<RemappableControl>& remappableControls();
const RemappableControl* findControl(const std::string& name);

// Which kind of device a key belongs to: controller buttons to the controller, all else (keys, mouse
// buttons) to the keyboard and mouse.
InputDevice deviceOf(Key key);

struct InputRemap {
    std::string control;
    InputDevice device = InputDevice::KeyboardMouse;
    Key key = Key::None;  // None: the control has no key on that device

    static void describe(Type<InputRemap>& t);
    void onRead(RecordRead& r);
    bool operator==(const InputRemap&) const = default;
};

// The table with the remaps in place, each over the key lines of its control and device.
std::vector<InputBinding> remapped(const std::vector<InputBinding>& table,
                                   const std::vector<InputRemap>& remaps);
// The keys a control has on a kind of device in a table, in table order.
std::vector<Key> keysOf(const std::vector<InputBinding>& table, const RemappableControl& control,
                        InputDevice device);

class PlayerInput {
  public:
    static PlayerInput& of(const Engine& engine);

    float lookSensitivity() const { return lookSensitivity_; }
    bool invertY() const { return invertY_; }
    const std::vector<InputRemap>& remaps() const { return remaps_; }
    // Held to 0.1..10 (times the bindings' own rates).
    void setLook(float sensitivity, bool invertY);
    // One remap per control and device: a new one for the same pair replaces the old.
    void remap(InputRemap remap);
    void setRemaps(std::vector<InputRemap> remaps);
    void clearRemaps() { setRemaps({}); }
    // Counts changes to the remaps: a player controller rebinds when it moves on.
    std::uint64_t version() const { return version_; }

  private:
    float lookSensitivity_ = 1;
    bool invertY_ = false;
    std::vector<InputRemap> remaps_;
    std::uint64_t version_ = 0;
};

}  // namespace cb
