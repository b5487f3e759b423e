// A game controller reaches the player through the desktop backend: SDL's controller events become the
// input's axes and buttons, the player's binding table moves the character from them, and a pad
// plugged in or pulled out while running is taken up or let go.
#include <SDL.h>

#include "PresentationFixture.h"
#include "WindowTest.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/PlayerController.h"
#include "platform/character/ThirdPersonCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"

using namespace cb;

namespace {

class PadTest : public cbtest::WindowTest<> {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp();
        registerPhysicsTypes();
        registerCharacterTypes();
        installPhysics(engine);
        ASSERT_NO_FATAL_FAILURE(openWindow(320, 240));
        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {100, 1, 100};
        Object* p = engine.createObject("Player");
        p->setPosition({0, 1.08f, 0});
        p->addComponent<CharacterController>();
        motor = p->addComponent<CharacterMotor>();
        p->addComponent<PlayerController>();
        engine.createObject("Camera")->addComponent<ThirdPersonCamera>();
        step(2);
    }
    // One frame of the desktop loop: the pump, then the frame.
    void step(int n = 1) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i) frame();
    }
    // Where the player stands.
    Vec3 at() const { return motor->object().position(); }

    CharacterMotor* motor = nullptr;
};

}  // namespace

TEST_F(PadTest, SticksTriggersAndButtonsDriveThePlayer) {
    // Left stick pushed all the way up (SDL counts up as negative): the player runs forward.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    step();
    EXPECT_FLOAT_EQ(engine.input().deviceAxis("Vertical"), 1);
    Vec3 from = at();
    step(60);
    EXPECT_NEAR(at().z - from.z, 5.5f, 0.15f);
    EXPECT_NEAR(at().x - from.x, 0, 0.01f);
    // A stick resting a little off centre reads as centred.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -3000);
    step(2);
    from = at();
    step(10);
    EXPECT_NEAR(distance(at(), from), 0, 1e-4f);

    // Right stick to the right turns the view; the left stick then runs the new way.
    auto* cam = engine.findObjectOfType<ThirdPersonCamera>();
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    step(34);  // about 90 degrees at 160 a second
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    step();
    EXPECT_NEAR(cam->yaw, 90, 4);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    step(2);
    from = at();
    step(30);
    EXPECT_GT(at().x - from.x, 2.5f);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);

    // The left trigger aims, A jumps, B crouches.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    step(2);
    EXPECT_FLOAT_EQ(engine.input().deviceAxis("Trigger Left"), 1);
    EXPECT_TRUE(motor->isAiming);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    button(SDL_CONTROLLER_BUTTON_A, true);
    step(3);
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_FALSE(motor->isGrounded);
    step(60);
    button(SDL_CONTROLLER_BUTTON_B, true);
    step(2);
    button(SDL_CONTROLLER_BUTTON_B, false);
    step(2);
    EXPECT_TRUE(motor->isCrouching);
}

TEST_F(PadTest, APadPluggedInWhileRunningIsTakenUpAndLetGoWhenPulledOut) {
    EXPECT_FALSE(engine.input().controllerConnected());
    // The hidden test window never has the focus that pads normally wait for.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    step();
    EXPECT_TRUE(engine.input().controllerConnected());
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    step(2);
    EXPECT_FLOAT_EQ(engine.input().deviceAxis("Vertical"), 1);
    const Vec3 from = at();
    step(20);
    EXPECT_GT(at().z - from.z, 1.5f);
    // Pulled out mid-run: the stick lets go and the player stops.
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    step(2);
    EXPECT_FALSE(engine.input().controllerConnected());
    EXPECT_EQ(engine.input().deviceAxis("Vertical"), 0);
    const Vec3 stopped = at();
    step(10);
    EXPECT_NEAR(distance(at(), stopped), 0, 1e-4f);
}
