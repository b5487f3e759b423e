// The player's remaps over the binding table: a remap takes the place of every key of its control on
// its kind of device and leaves the other devices alone; the player controller takes new remaps and
// the look settings as they change.
#include "CharacterFixture.h"
#include "platform/character/PlayerInput.h"
#include "platform/engine/AssetFile.h"

using namespace cb;
using namespace cbtest;

namespace {

// Which actions are held with these keys down, under the defaults with these remaps.
PlayerActions readWith(const std::vector<InputRemap>& remaps, std::vector<Key> keys,
                       std::vector<std::pair<std::string, float>> axes = {}) {
    // Follows the path the bindings take in play, from the default table through the remaps into
    // the actions, but with an Input of its own, so no engine or character is needed.
    PlayerActions actions;
    actions.bind(remapped(defaultBindings(), remaps));
    Input in;
    for (Key k : keys) in.keyEvent(k, true);
    for (const auto& [name, v] : axes) in.setAxis(name, v);
    // The keys and axes are set first and the frame begun after them, so that read() finds them in
    // the current frame.
    in.beginFrame();
    actions.read(in, 1.0f / 60);
    return actions;
}

TEST(Remaps, ARemapReplacesTheKeysOfItsControlOnItsDeviceOnly) {
    const auto kb = InputDevice::KeyboardMouse;
    const auto pad = InputDevice::Controller;
    const Key padA = Key::JoystickButton0, padB = Key::JoystickButton1, padX = Key::JoystickButton2;
    // Each case sets up remaps, holds keys and axes, and asks about one action. held is the answer
    // expected, so a false case shows that an old key has stopped working.
    struct Case {
        const char* what;
        std::vector<InputRemap> remaps;
        std::vector<Key> keys;
        std::vector<std::pair<std::string, float>> axes;
        PlayerAction action;
        bool held;
    };
    // Most remaps are tried from several sides: the new key works, a replaced one doesn't, and the
    // other device still does. Crouch has two default keys on the keyboard, and unbinding it with
    // None has to silence both. Fire on the pad's X leaves the right trigger working, because the
    // trigger is an axis and not a key.
    const Case cases[] = {
        {"Jump on F: F jumps", {{"Jump", kb, Key::F}}, {Key::F}, {}, PlayerAction::Jump, true},
        {"Jump on F: Space no longer", {{"Jump", kb, Key::F}}, {Key::Space}, {}, PlayerAction::Jump, false},
        {"Jump on F: the pad's A still", {{"Jump", kb, Key::F}}, {padA}, {}, PlayerAction::Jump, true},
        {"Crouch unbound on the keyboard: C",
         {{"Crouch", kb, Key::None}},
         {Key::C},
         {},
         PlayerAction::Crouch,
         false},
        {"Crouch unbound: Left Ctrl",
         {{"Crouch", kb, Key::None}},
         {Key::LeftControl},
         {},
         PlayerAction::Crouch,
         false},
        {"Crouch unbound: the pad's B still",
         {{"Crouch", kb, Key::None}},
         {padB},
         {},
         PlayerAction::Crouch,
         true},
        {"Fire on the pad's X: X fires", {{"Fire", pad, padX}}, {padX}, {}, PlayerAction::Fire, true},
        {"Fire on X: the trigger still",
         {{"Fire", pad, padX}},
         {},
         {{"Trigger Right", 1}},
         PlayerAction::Fire,
         true},
        {"Fire on X: the mouse still", {{"Fire", pad, padX}}, {Key::Mouse0}, {}, PlayerAction::Fire, true},
        {"Pause on the keyboard is P", {}, {Key::P}, {}, PlayerAction::Pause, true},
        {"Escape is the back key, no action", {}, {Key::Escape}, {}, PlayerAction::Pause, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readWith(c.remaps, c.keys, c.axes).held(c.action), c.held) << c.what;
    }
    // A way of Move: the new key pushes that way, the old keys of that way do nothing, the others stay.
    const std::vector<InputRemap> forwardOnI = {{"MoveForward", kb, Key::I}};
    // Move is made up of four ways, each remapped by itself. Forward has two default keys, W and
    // the up arrow, and a single remap takes the place of both, while S still pulls back.
    EXPECT_EQ(readWith(forwardOnI, {Key::I}).move(), (Vec3{0, 1, 0}));
    EXPECT_EQ(readWith(forwardOnI, {Key::W}).move(), (Vec3{}));
    EXPECT_EQ(readWith(forwardOnI, {Key::UpArrow}).move(), (Vec3{}));
    EXPECT_EQ(readWith(forwardOnI, {Key::S}).move(), (Vec3{0, -1, 0}));
    EXPECT_EQ(readWith(forwardOnI, {}, {{"Vertical", 1}}).move(), (Vec3{0, 1, 0}))
        << "the stick is not a key";

    const RemappableControl& forward = *findControl("MoveForward");
    // The keys are compared in order, so this also fixes the order in which the table lists them.
    EXPECT_EQ(keysOf(defaultBindings(), forward, kb), (std::vector<Key>{Key::W, Key::UpArrow}));
    EXPECT_EQ(keysOf(remapped(defaultBindings(), forwardOnI), forward, kb), std::vector<Key>{Key::I});
    // The pad moves the player with its stick, which is an axis, so it has no key to report for
    // this control.
    EXPECT_TRUE(keysOf(defaultBindings(), forward, pad).empty());
    EXPECT_EQ(keysOf(defaultBindings(), *findControl("Pause"), pad), std::vector<Key>{Key::JoystickButton7});
}

TEST(Remaps, ARemapOnFileNamesARealControlAndAKeyOfItsDevice) {
    // The remap type has to be registered before readAssetFile can read one from text.
    registerCharacterTypes();
    // For a bad text, error is the start of the expected message: the path of the faulty field,
    // then the reason. The texts without a device show that it defaults to the keyboard, which is
    // why JoystickButton0 is refused there.
    struct Case {
        const char* text;
        const char* error;  // empty: read
    } cases[] = {
        {R"({"control": "Jump", "device": "KeyboardMouse", "key": "F"})", ""},
        {R"({"control": "Jump", "key": "None"})", ""},
        {R"({"control": "Fire", "device": "Controller", "key": "JoystickButton2"})", ""},
        {R"({"control": "Fly", "key": "F"})", "/control: no control named \"Fly\""},
        {R"({"control": "Jump", "device": "Controller", "key": "Space"})",
         "/key: Space is not a key of the controller"},
        {R"({"control": "Jump", "key": "JoystickButton0"})",
         "/key: JoystickButton0 is not a key of the keyboard"},
        {R"({"key": "F"})", "/control: missing"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto r = readAssetFile<InputRemap>(c.text, &error);
        if (!*c.error) {
            EXPECT_TRUE(r) << c.text << ": " << error;
        } else {
            EXPECT_FALSE(r) << c.text;
            // Only the beginning is compared, so the message may go on after it.
            EXPECT_TRUE(error.starts_with(c.error)) << c.text << ": " << error;
        }
    }
    // G replaces F, because both are for Jump on the keyboard. The controller's remap of the same
    // control is untouched, so two entries remain out of three calls.
    PlayerInput input;
    input.remap({"Jump", InputDevice::KeyboardMouse, Key::F});
    input.remap({"Jump", InputDevice::Controller, Key::JoystickButton3});
    input.remap({"Jump", InputDevice::KeyboardMouse, Key::G});
    EXPECT_EQ(input.remaps(),
              (std::vector<InputRemap>{{"Jump", InputDevice::Controller, Key::JoystickButton3},
                                       {"Jump", InputDevice::KeyboardMouse, Key::G}}))
        << "one remap per control and device, the last one standing";
    // 100 is past the upper end of the range and comes back as 10, rather than being refused.
    input.setLook(100, true);
    EXPECT_EQ(input.lookSensitivity(), 10) << "held to its range";
}

// A player with the default bindings and a camera that follows it, for remaps made while the game
// is running.
class RemapPlayer : public CharacterTest {
  public:
    void SetUp() override {
        CharacterTest::SetUp();
        ground();
        motor = character("Player");
        motor->object().addComponent<PlayerController>();
        cam = engine->createObject("Camera")->addComponent<ThirdPersonCamera>();
        frames(2);
    }
    CharacterMotor* motor = nullptr;
    ThirdPersonCamera* cam = nullptr;
};

TEST_F(RemapPlayer, ThePlayerControllerTakesRemapsAndLookSettingsAsTheyChange) {
    PlayerInput& player = PlayerInput::of(*engine);
    // Only the shared PlayerInput is told; the controller isn't touched. It has to notice the
    // change by itself before the keys below are read.
    player.remap({"Jump", InputDevice::KeyboardMouse, Key::F});
    engine->input().press(Key::Space);
    frames(3);
    EXPECT_TRUE(motor->isGrounded) << "Space no longer jumps";
    engine->input().press(Key::F);
    frames(3);
    EXPECT_FALSE(motor->isGrounded) << "F does, without a rebind asked for";
    // A second and a half for the jump to end before the look is measured.
    frames(90);

    // Mouse look: twice as fast, and the vertical turned the other way.
    float yaw = cam->yaw, pitch = cam->pitch;
    engine->input().pointerDelta(10, 4);
    frames(1);
    // The turn and tilt under the default settings are measured and not assumed. The second half
    // compares with them, so the test holds whatever the camera's own look speeds are.
    const float turn = cam->yaw - yaw, tilt = cam->pitch - pitch;
    EXPECT_GT(turn, 0);
    EXPECT_LT(tilt, 0);
    // Sensitivity 2, with the vertical turned over.
    player.setLook(2, true);
    yaw = cam->yaw;
    pitch = cam->pitch;
    engine->input().pointerDelta(10, 4);
    frames(1);
    // The same movement of (10, 4) now turns twice as far the same way, and tilts twice as far the
    // opposite way, hence the minus sign on the next check.
    EXPECT_NEAR(cam->yaw - yaw, 2 * turn, 1e-4f);
    EXPECT_NEAR(cam->pitch - pitch, -2 * tilt, 1e-4f);
}

}  // namespace
