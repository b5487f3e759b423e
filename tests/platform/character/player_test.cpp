// The player controller reads the binding table from every device and drives its motor relative to
// the camera that follows it.
#include <cmath>

#include "CharacterFixture.h"
#include "platform/character/TouchButton.h"
#include "platform/character/TouchLookPad.h"
#include "platform/character/TouchStick.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace cb;
using namespace cbtest;

namespace {

// Counts the calls of its Pause operation, so a test can tell both that a button fired and how
// many times. The name given to op() is the one the onClick entries below use beside the type name
// "PauseProbe".
struct PauseProbe : Component {
    int pauses = 0;
    void Pause() { ++pauses; }
    static void describe(Type<PauseProbe>& t) { t.op("Pause", &PauseProbe::Pause); }
};

class PlayerTest : public CharacterTest {
  public:
    void SetUp() override {
        CharacterTest::SetUp();
        // The probe's type is registered here, before a test adds one to an object or names it in
        // an onClick entry.
        registry().add<PauseProbe>("PauseProbe");
        ground();
        motor = character("Player");
        player = motor->object().addComponent<PlayerController>();
        camObject = engine->createObject("Camera");
        cam = camObject->addComponent<ThirdPersonCamera>();
        // Two frames pass before a test body starts. By then the camera has taken the player as
        // its target, though nothing here sets cam->target; the first test asserts it.
        frames(2);
    }
    Input& in() { return engine->input(); }
    Vec3 at() const { return motor->object().position(); }
    // Where the player got to over `n` frames, seen from where it started.
    Vec3 moved(int n) {
        // The start is read before the frames run, so the result covers these n frames and no
        // more. Tests that want the first frames of a push left out run frames() before calling
        // this.
        const Vec3 from = at();
        frames(n);
        return at() - from;
    }
    // A screen rectangle with its widget, on a canvas of the virtual 1280x720 screen.
    template <class W>
    W* widget(const std::string& name, Vec3 anchored, Vec3 size) {
        // The canvas is made on the first call and shared by later ones, so a test with several
        // widgets has them all under one parent.
        if (!canvas) canvas = engine->createObject("Controls");
        if (!canvas->getComponent<Canvas>()) canvas->addComponent<Canvas>();
        Object* o = engine->createObject(name, canvas);
        auto* rt = o->addComponent<RectTransform>();
        // With both anchors in the corner, anchoredPosition counts from there in the same pixels
        // as the touches: a widget at {200, 200} has its middle under a touch at (200, 200).
        rt->anchorMin = rt->anchorMax = {0, 0, 0};
        rt->anchoredPosition = anchored;
        rt->sizeDelta = size;
        return o->addComponent<W>();
    }
    // Hands the input a list holding this one finger. To lift it, tests send Ended, let at least
    // one frame see it, and then empty the list with setTouches({}).
    void touch(int id, float x, float y, Touch::Phase phase) { in().setTouches({Touch{id, x, y, phase}}); }

    CharacterMotor* motor = nullptr;
    PlayerController* player = nullptr;
    Object* camObject = nullptr;
    ThirdPersonCamera* cam = nullptr;
    // Null until widget() is first called.
    Object* canvas = nullptr;
};

}  // namespace

TEST_F(PlayerTest, KeyboardControllerAndTouchEachMoveThePlayerAlongTheView) {
    ASSERT_EQ(cam->target.get(), &motor->object()) << "the pack's camera follows the first player";
    // The view turned to face +x: forward on every device is +x.
    cam->yaw = 90;
    frames(1);
    auto* stick = widget<TouchStick>("Stick", {200, 200, 0}, {200, 200, 0});
    frames(1);

    // push starts an input that stays held until release ends it. speed is in units a second and
    // is also the distance expected, because the 60 frames measured are one second.
    struct Case {
        const char* device;
        std::function<void()> push, release;
        float speed;
    };
    // Running is 5.5 and walking 2. A stick pushed halfway walks at the same 2 as Shift does, not
    // at half the running speed, which would be 2.75. The touch at y 290 is 90 pixels above the
    // stick's middle: still inside its 200 pixel square, yet past the radius of 80, so it counts
    // as a full push.
    const Case cases[] = {
        {"keyboard W", [&] { in().keyEvent(Key::W, true); }, [&] { in().keyEvent(Key::W, false); }, 5.5f},
        {"keyboard W with Shift walks",
         [&] {
             in().keyEvent(Key::W, true);
             in().keyEvent(Key::LeftShift, true);
         },
         [&] {
             in().keyEvent(Key::W, false);
             in().keyEvent(Key::LeftShift, false);
         },
         2.0f},
        {"left stick up", [&] { in().setAxis("Vertical", 1); }, [&] { in().setAxis("Vertical", 0); }, 5.5f},
        {"left stick half up", [&] { in().setAxis("Vertical", 0.5f); }, [&] { in().setAxis("Vertical", 0); },
         2.0f},
        // A finger on the stick, pushed all the way up and held there.
        {"touch stick", [&] { touch(3, 200, 290, Touch::Phase::Began); },
         [&] { touch(3, 200, 290, Touch::Phase::Ended); }, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        c.push();
        frames(2);  // the touch goes through the UI at the end of a frame, and the motor turns
        // From here the finger is reported as resting. Left as Began, it would be said to have
        // just come down in each of the 60 measured frames.
        if (std::string(c.device) == "touch stick") touch(3, 200, 290, Touch::Phase::Stationary);
        const Vec3 d = moved(60);
        // With a yaw of 90 the push forward goes entirely into x, so the second covers c.speed
        // there and about 0 in z. A controller that ignored the camera would move along z instead.
        EXPECT_NEAR(d.x, c.speed, 0.15f);
        EXPECT_NEAR(d.z, 0, 0.02f);
        EXPECT_NEAR(motor->object().forward().x, 1, 1e-3f) << "facing the way it walks";
        c.release();
        frames(2);
        // The list is emptied only after two frames have run with the finger as Ended, so the
        // stick can see it lift.
        in().setTouches({});
        frames(1);
        EXPECT_NEAR(moved(10).length(), 0, 1e-3f) << "let go, it stops";
    }
    EXPECT_EQ(stick->value(), (Vec3{})) << "a lifted finger centres the stick";
}

TEST_F(PlayerTest, TheTouchStickHasADeadZoneAndAKnob) {
    auto* stick = widget<TouchStick>("Stick", {200, 200, 0}, {200, 200, 0});
    Object* knob = engine->createObject("Knob", &stick->object());
    stick->knob = knob->addComponent<RectTransform>();
    frames(1);
    // dx and dy are the finger's offset from the stick's middle in pixels; value is what the stick
    // should then report.
    struct Case {
        float dx, dy;
        Vec3 value;
    };
    // Radius 80, dead zone 0.15 of it: 12 pixels read as nothing; beyond the radius, full. The finger
    // lands in the middle and moves out.
    const Case cases[] = {{10, 0, {}}, {0, -80, {0, -1, 0}}, {200, 0, {1, 0, 0}}, {46, 0, {0.5f, 0, 0}}};
    // Raised before each case, so the cases use ids 1 to 4 and each one begins with a new finger.
    int id = 0;
    for (const Case& c : cases) {
        touch(++id, 200, 200, Touch::Phase::Began);
        // The finger has to land in a frame of its own. The third case then moves it to x 400,
        // past the stick's edge at 300, and the stick must go on following it.
        frames(1);
        touch(id, 200 + c.dx, 200 + c.dy, Touch::Phase::Moved);
        frames(1);
        // The value rises from 0 at the edge of the dead zone to 1 at the radius, so there is no
        // jump at 12 pixels. At 46 pixels it is (46 - 12) / (80 - 12) = 34 / 68 = 0.5.
        EXPECT_NEAR(stick->value().x, c.value.x, 1e-3f) << c.dx;
        EXPECT_NEAR(stick->value().y, c.value.y, 1e-3f) << c.dy;
        // The same number must be readable from the input as a device axis, apart from the widget
        // itself.
        EXPECT_NEAR(in().deviceAxis("Touch Move X"), c.value.x, 1e-3f);
        touch(id, 200 + c.dx, 200 + c.dy, Touch::Phase::Ended);
        frames(1);
        in().setTouches({});
    }
    EXPECT_EQ(stick->knob->anchoredPosition, (Vec3{})) << "back in the middle";
    touch(9, 200, 240, Touch::Phase::Began);
    frames(1);
    // The knob shows the raw offset, 240 - 200 = 40 pixels, with no dead zone taken off; the
    // stick's value at that point would be about 0.41.
    EXPECT_NEAR(stick->knob->anchoredPosition.y, 40, 1e-3f) << "the knob under the finger";
}

TEST_F(PlayerTest, MouseStickAndFingerTurnTheViewWithinItsPitchLimits) {
    widget<TouchLookPad>("LookPad", {900, 300, 0}, {600, 400, 0});
    // The checks below are differences from these angles, so they don't depend on the camera's
    // starting view.
    const float yaw0 = cam->yaw, pitch0 = cam->pitch;
    in().pointerDelta(100, 0);  // 100 pixels right: 10 units of "Mouse X", 1.5 degrees each
    frames(1);
    EXPECT_NEAR(cam->yaw - yaw0, 15, 1e-3f);
    frames(1);
    EXPECT_NEAR(cam->yaw - yaw0, 15, 1e-3f) << "a pointer movement counts in its own frame only";
    in().setAxis("Look X", 1);  // the right stick: 160 degrees a second
    // Thirty frames are half a second, which at 160 degrees a second adds 80 to the 15 already
    // turned.
    frames(30);
    in().setAxis("Look X", 0);
    EXPECT_NEAR(cam->yaw - yaw0, 15 + 80, 0.5f);
    // A finger dragged 50 pixels up the look area.
    touch(1, 900, 300, Touch::Phase::Began);
    frames(1);
    touch(1, 900, 350, Touch::Phase::Moved);
    // Touches go through the UI at the end of a frame, so the drag needs a second frame to reach
    // the camera.
    frames(2);
    EXPECT_NEAR(cam->pitch, pitch0 - 10, 1e-3f) << "5 units of look up, 2 degrees each";
    touch(1, 900, 350, Touch::Phase::Ended);
    frames(1);
    in().setTouches({});
    // Both movements are far larger than the pitch range, so the view must stop exactly on its
    // limits. Looking down raises the pitch to maxPitch and looking up lowers it to minPitch.
    in().pointerDelta(0, -5000);
    frames(1);
    EXPECT_EQ(cam->pitch, cam->maxPitch);
    in().pointerDelta(0, 5000);
    frames(1);
    EXPECT_EQ(cam->pitch, cam->minPitch);
}

TEST_F(PlayerTest, ButtonsFireAimCrouchJumpSwitchWeaponsAndPause) {
    auto* gun = motor->object().addComponent<TestWeapon>();
    auto* rifle = motor->object().addComponent<TestWeapon>();
    // Without a draw time a weapon is ready at once, so neither the first shot nor the slot
    // changes further down have to wait for it.
    gun->drawTime = rifle->drawTime = 0;
    // Slot 0 is empty hands, which makes the gun slot 1 and the rifle slot 2.
    motor->weapons = {nullptr, gun, rifle};
    box("Target", {0, 1.5f, 20}, {4, 4, 1});
    frames(2);

    // Fire with the left button: the shot goes where the view meets the target.
    cam->pitch = 0;
    ASSERT_TRUE(motor->switchWeapon(1));
    in().keyEvent(Key::Mouse0, true);
    frames(3);
    in().keyEvent(Key::Mouse0, false);
    frames(1);
    EXPECT_GE(gun->shots, 1);
    // The target is centred at z 20 and is 1 deep, so its near face is at 20 - 0.5 = 19.5.
    EXPECT_NEAR(gun->lastTarget.z, 19.5f, 0.01f) << "on the near face of the target";
    EXPECT_NEAR(player->aimPoint().z, 19.5f, 0.01f);
    // Aim with the right button; the camera comes in over the shoulder.
    frames(30);
    // Taken with the aim off and the camera at rest. It is the distance the camera must come back
    // to once the aim is released.
    const float far = distance(camObject->position(), motor->object().position());
    in().keyEvent(Key::Mouse1, true);
    frames(20);
    EXPECT_TRUE(motor->isAiming);
    EXPECT_LT(distance(camObject->position(), motor->object().position()), far - 0.8f);
    in().keyEvent(Key::Mouse1, false);
    frames(20);
    EXPECT_FALSE(motor->isAiming);
    EXPECT_NEAR(distance(camObject->position(), motor->object().position()), far, 0.01f);

    // C toggles the crouch; Space from a crouch stands up, then jumps.
    in().press(Key::C);
    frames(3);
    EXPECT_TRUE(motor->isCrouching);
    // From a crouch the first Space is used up by standing, so the player is still on the ground
    // three frames later. It takes the second press to leave it.
    in().press(Key::Space);
    frames(3);
    EXPECT_FALSE(motor->isCrouching);
    EXPECT_TRUE(motor->isGrounded);
    in().press(Key::Space);
    frames(3);
    EXPECT_FALSE(motor->isGrounded);
    // One second for the jump to end before the weapon steps begin.
    frames(60);

    // Weapons: 2 picks slot 2, Q goes back one, the wheel forward one, and 3 (no slot 3) nothing.
    struct Step {
        // Each step starts from the slot the one before it left, so their order matters.
        std::function<void()> act;
        std::int32_t slot;
    };
    // The slots run 2, 1, 2, 2, 0. The last step shows the wrap: E goes one forward from slot 2,
    // the last of three, and arrives at slot 0.
    const Step steps[] = {{[&] { in().press(Key::Alpha2); }, 2},
                          {[&] { in().press(Key::Q); }, 1},
                          {[&] { in().scrolled(1); }, 2},
                          {[&] { in().press(Key::Alpha3); }, 2},
                          {[&] { in().press(Key::E); }, 0}};
    for (const Step& s : steps) {
        s.act();
        frames(3);
        EXPECT_EQ(motor->currentWeapon, s.slot);
    }

    // P presses the pause button (Escape is the menus' back key).
    Object* pauseObject = engine->createObject("Pause");
    auto* probe = pauseObject->addComponent<PauseProbe>();
    auto* button = pauseObject->addComponent<Button>();
    // The entry names the object, the component type and the operation, so the call goes through
    // the name registered in describe() and not through a pointer to the method.
    button->onClick.push_back({pauseObject, "PauseProbe", "Pause", {}});
    // The controller is given only the button. The probe counts because the button's own onClick
    // runs, just as it would for a click.
    player->pauseButton = button;
    in().press(Key::P);
    frames(3);
    // Exactly one, although three frames ran after the key press.
    EXPECT_EQ(probe->pauses, 1);
}

TEST_F(PlayerTest, TouchButtonsFeedTheirActions) {
    auto* gun = motor->object().addComponent<TestWeapon>();
    gun->drawTime = 0;
    motor->weapons = {nullptr, gun};
    // This button keeps the axis a TouchButton starts with, which feeds Fire; the other two are
    // given theirs by name.
    widget<TouchButton>("Fire", {1100, 150, 0}, {120, 120, 0});
    auto* crouch = widget<TouchButton>("Crouch", {950, 150, 0}, {90, 90, 0});
    crouch->axis = "Touch Crouch";
    auto* weapon = widget<TouchButton>("Weapon", {1100, 400, 0}, {90, 90, 0});
    weapon->axis = "Touch Weapon";
    frames(1);
    // A tap on the weapon button: the next slot.
    UiSystem::of(*engine)->tap(1100, 400);
    frames(2);
    EXPECT_EQ(motor->currentWeapon, 1) << "a tap between two frames still counts";
    touch(1, 1100, 150, Touch::Phase::Began);
    frames(3);
    // At least two shots in three frames show that a held finger keeps firing and isn't taken as a
    // single press.
    EXPECT_GE(gun->shots, 2) << "fires while the finger is down";
    touch(1, 1100, 150, Touch::Phase::Ended);
    frames(1);
    in().setTouches({});
    // Counted after a frame has seen the finger lift, so a shot fired in that last frame doesn't
    // upset the comparison.
    const int shots = gun->shots;
    frames(3);
    EXPECT_EQ(gun->shots, shots);
    touch(2, 950, 150, Touch::Phase::Began);
    frames(1);
    touch(2, 950, 150, Touch::Phase::Ended);
    frames(3);
    EXPECT_TRUE(motor->isCrouching) << "a press on crouch toggles it";
}

// R, the pad's X and the touch button each ask the weapon in hand for its own reload, which takes its
// time and refuses a full magazine or an empty reserve.
TEST_F(PlayerTest, ReloadFromEveryDeviceRefillsTheWeaponInHandAfterItsReloadTime) {
    auto* gun = motor->object().addComponent<TestWeapon>();
    gun->drawTime = 0;
    // Half a second is 30 frames. The checks fall 2 frames after the press, well inside the
    // reload, and 40 frames later, past its end.
    gun->reloadTime = 0.5f;
    gun->magazineSize = 30;
    motor->weapons = {nullptr, gun};
    ASSERT_TRUE(motor->switchWeapon(1));
    widget<TouchButton>("Reload", {1000, 400, 0}, {90, 90, 0})->axis = "Touch Reload";
    frames(2);
    // ammo and reserve are loaded into the gun before the press, and the After values are expected
    // once the reload time is over. A reserve of -1 stands for one that doesn't run down.
    struct Case {
        const char* what;
        std::function<void()> press;
        std::int32_t ammo, reserve;
        bool reloads;
        std::int32_t ammoAfter, reserveAfter;
    };
    // The first case needs 30 - 12 = 18 rounds, leaving 100 - 18 = 82. The second would take 30
    // but finds only 10, so it ends with 10 in the gun and none in reserve. The third fills the
    // one missing round and the reserve stays at -1.
    const Case cases[] = {
        {"R", [&] { in().press(Key::R); }, 12, 100, true, 30, 82},
        {"the pad's X", [&] { in().press(Key::JoystickButton2); }, 0, 10, true, 10, 0},
        {"the touch button", [&] { UiSystem::of(*engine)->tap(1000, 400); }, 29, -1, true, 30, -1},
        {"a full magazine", [&] { in().press(Key::R); }, 30, 100, false, 30, 100},
        {"an empty reserve", [&] { in().press(Key::R); }, 5, 0, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One gun serves all the cases, so both counts are set again each time and nothing carries
        // over from the case before.
        gun->ammo = c.ammo;
        gun->reserve = c.reserve;
        c.press();
        frames(2);
        EXPECT_EQ(gun->isReloading(), c.reloads);
        EXPECT_EQ(gun->ammo, c.ammo) << "nothing comes before the reload time";
        frames(40);
        EXPECT_FALSE(gun->isReloading());
        EXPECT_EQ(gun->ammo, c.ammoAfter);
        EXPECT_EQ(gun->reserve, c.reserveAfter);
    }
}

TEST_F(PlayerTest, RemappingChangesTheTableNotTheCode) {
    InputBinding forward;
    forward.action = "Move";
    forward.key = Key::I;
    // The scale gives the direction a key adds to Move; y is forward.
    forward.scale = {0, 1, 0};
    InputBinding typo;
    typo.action = "Sprint";
    typo.key = Key::LeftShift;
    // This replaces the whole table, so the default keys, W among them, are gone and not merely
    // added to.
    player->bindings = {forward, typo};
    // Assigning the bindings isn't enough here: rebind() takes them into use and reports the line
    // whose action is unknown.
    player->rebind();
    EXPECT_EQ(warnings(), 1) << "a line naming no action is reported";
    in().keyEvent(Key::W, true);
    EXPECT_NEAR(moved(30).length(), 0, 1e-3f) << "W is no longer bound";
    in().keyEvent(Key::W, false);
    in().keyEvent(Key::I, true);
    // Half a second at the running speed: 5.5 / 2 = 2.75, along z because the camera hasn't been
    // turned in this test.
    EXPECT_NEAR(moved(30).z, 5.5f / 2, 0.1f);
}

TEST_F(PlayerTest, NothingReachesTheMotorWhileTheGateIsClosed) {
    auto* gun = motor->object().addComponent<TestWeapon>();
    gun->drawTime = 0;
    motor->weapons = {nullptr, gun};
    motor->currentWeapon = 1;
    frames(2);
    EXPECT_TRUE(in().pointerCaptured()) << "mouse look holds the pointer in play";
    hooks->closed = true;
    // These inputs are put down while the gate is closed and are not released, because the second
    // half of the test needs them still held when it opens.
    in().keyEvent(Key::W, true);
    in().keyEvent(Key::Mouse0, true);
    in().setAxis("Horizontal", 1);
    // With the gate open this would turn the view by 45 degrees: 30 units at 1.5 degrees each.
    in().pointerDelta(300, 0);
    const float yaw = cam->yaw;
    EXPECT_NEAR(moved(30).length(), 0, 1e-6f);
    EXPECT_EQ(gun->shots, 0);
    EXPECT_EQ(cam->yaw, yaw);
    EXPECT_FALSE(in().pointerCaptured()) << "paused, the pointer is free for the dialogs";
    hooks->closed = false;
    // No key is pressed again. What was held through the pause moves the player and fires as soon
    // as the gate opens.
    EXPECT_GT(moved(10).length(), 0.5f);
    EXPECT_GE(gun->shots, 1);
    EXPECT_TRUE(in().pointerCaptured());
    // A dialog that stops time frees the pointer too, gate or no gate.
    engine->time().timeScale = 0;
    frames(1);
    EXPECT_FALSE(in().pointerCaptured());
    engine->time().timeScale = 1;
    frames(1);
    EXPECT_TRUE(in().pointerCaptured());
    // No frame runs between this and the check, so disabling the controller must free the pointer
    // by itself.
    player->setEnabled(false);
    EXPECT_FALSE(in().pointerCaptured());
}

TEST_F(PlayerTest, AClickOnAWidgetPressesItAndFiresNothing) {
    auto* gun = motor->object().addComponent<TestWeapon>();
    gun->drawTime = 0;
    motor->weapons = {nullptr, gun};
    motor->currentWeapon = 1;
    auto* probe = engine->createObject("Target")->addComponent<PauseProbe>();
    auto* button = widget<Button>("PauseButton", {1200, 650, 0}, {60, 60, 0});
    button->onClick.push_back({&probe->object(), "PauseProbe", "Pause", {}});
    // The look pad is a widget too, but a mouse press on it has to go through to the game. It
    // spans x 600 to 1200 and y 100 to 500, which leaves the pause button above it and the third
    // click outside both.
    widget<TouchLookPad>("LookPad", {900, 300, 0}, {600, 400, 0});
    frames(2);
    // The pointer is moved before the key goes down, since the place under it decides who gets the
    // press. The three held frames give the gun time to fire if the press does reach it.
    auto click = [&](float x, float y) {
        in().pointerMoved(x, y);
        in().keyEvent(Key::Mouse0, true);
        frames(3);
        in().keyEvent(Key::Mouse0, false);
        frames(1);
    };
    click(1200, 650);
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_EQ(gun->shots, 0) << "the press was the button's";
    click(900, 300);  // on the look area: the game's
    EXPECT_GE(gun->shots, 1);
    // The gun has fired by now, so the last click is judged by the shots it adds and not by the
    // total.
    const int shots = gun->shots;
    click(100, 600);  // on nothing
    EXPECT_GT(gun->shots, shots);
}
