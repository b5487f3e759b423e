/*
 * Carries the player's intent from the input to the character each frame. onFrame() first brings
 * the bindings up to date, reads the actions and settles who owns the mouse; then it may stop at
 * the closed gate or a pause press. Past those it turns the camera, and drive() passes movement,
 * aim, stance and weapon choice to the motor. Actions are read before the early returns, so press
 * detection stays right across a pause.
 */
#include "platform/character/PlayerController.h"

#include <array>
#include <cmath>

#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterPack.h"
#include "platform/character/PlayerInput.h"
#include "platform/character/ThirdPersonCamera.h"
#include "platform/character/TouchLookPad.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiLayout.h"

namespace cb {

void PlayerController::describe(Type<PlayerController>& t) {
    t.field("bindings", &PlayerController::bindings)
        .field("pauseButton", &PlayerController::pauseButton)
        .field("capturePointer", &PlayerController::capturePointer)
        .field("aimRange", &PlayerController::aimRange);
}

void PlayerController::rebind() {
    std::vector<std::string> unknown;
    const PlayerInput& player = PlayerInput::of(engine());
    // The player's remaps go on top of whichever table applies, so they hold for a scene's own
    // bindings as well as the defaults.
    actions_.bind(remapped(bindings.empty() ? defaultBindings() : bindings, player.remaps()), &unknown);
    for (const std::string& name : unknown)
        Log::warning("PlayerController on " + object().path() + ": no action named \"" + name + "\"");
    bound_ = true;
    // Remembered so that onFrame() rebinds only when the remaps have changed since.
    boundVersion_ = player.version();
}

void PlayerController::onStart() {
    // A rebind() called before the start stands and is not repeated.
    if (!bound_) rebind();
}

void PlayerController::onDisable() {
    // A disabled controller no longer decides about the pointer in onFrame(), so it lets go here.
    engine().input().setPointerCaptured(false);
}

ThirdPersonCamera* PlayerController::camera() {
    // The remembered camera is used only while it exists and still follows this object; otherwise
    // the scene is searched again.
    if (ThirdPersonCamera* cam = camera_.get(); cam && cam->target.get() == &object()) return cam;
    camera_ = nullptr;
    for (ThirdPersonCamera* cam : engine().findObjectsOfType<ThirdPersonCamera>()) {
        if (cam->target.get() == &object()) {
            camera_ = cam;
            break;
        }
    }
    return camera_.get();
}

bool PlayerController::pressOnWidget(const Input& input) const {
    const Selectable* s = uiHitTest(engine(), input.pointerX(), input.pointerY());
    // The look pad is a widget too, but a press on it belongs to play and may fire.
    return s && !dynamic_cast<const TouchLookPad*>(s);
}

void PlayerController::onFrame() {
    Input& input = engine().input();
    const PlayerInput& player = PlayerInput::of(engine());
    if (player.version() != boundVersion_) rebind();
    // Settled when a button goes down and kept until both are up, so dragging off a widget with
    // the button held does not start firing.
    if (input.down(Key::Mouse0) || input.down(Key::Mouse1))
        mouseOnWidget_ = pressOnWidget(input);
    else if (!input.held(Key::Mouse0) && !input.held(Key::Mouse1))
        mouseOnWidget_ = false;
    // Read even while the gate is closed, so a key held through a pause is not a fresh press after it.
    actions_.read(input, clock().unscaledDeltaTime(), !mouseOnWidget_);
    // Every dialog that interrupts play stops time: the pointer is free for it then.
    const bool inPlay = !CharacterPack::of(engine()).gateClosed(engine()) && clock().timeScale() > 0;
    // Set before the returns below, so the pointer is released on the very frame the gate closes.
    input.setPointerCaptured(capturePointer && inPlay);
    if (CharacterPack::of(engine()).gateClosed(engine())) return;
    // A pause press ends the frame here even without a button set: nothing else reaches the motor.
    if (actions_.pressed(PlayerAction::Pause)) {
        if (Button* b = pauseButton.get()) b->press();
        return;
    }
    auto* motor = getComponent<CharacterMotor>();
    if (!motor) return;
    ThirdPersonCamera* cam = camera();
    if (cam) {
        const float look = player.lookSensitivity();
        // Sensitivity scales both directions, while inversion flips only the vertical one.
        cam->orbit(actions_.look().x * look, actions_.look().y * look * (player.invertY() ? -1.0f : 1.0f));
    }
    drive(*motor, cam);
}

void PlayerController::drive(CharacterMotor& motor, ThirdPersonCamera* cam) {
    // Forward is where the camera looks, flattened; without a camera, the world's own axes.
    Vec3 forward = cam ? cam->viewDirection() : Vec3::forward();
    forward.y = 0;
    // Looking straight up or down leaves nothing after flattening, so the world's forward takes
    // over.
    forward = forward.lengthSquared() > 1e-8f ? forward.normalized() : Vec3::forward();
    // Forward turned a quarter to the right: {0, 0, 1} gives {1, 0, 0}.
    const Vec3 right{forward.z, 0, -forward.x};
    const Vec3 stick = actions_.move();
    const Vec3 dir = right * stick.x + forward * stick.y;
    // A diagonal of two keys has length 1.41 and is capped at 1, so it is no faster than straight
    // ahead; a stick pushed halfway stays at 0.5.
    float magnitude = std::min(1.0f, std::sqrt(stick.x * stick.x + stick.y * stick.y));
    if (actions_.held(PlayerAction::Walk)) magnitude *= 0.5f;
    motor.inputMovement(dir, magnitude);

    // The fire target: the first thing the view meets that is not the player.
    Vec3 from = cam ? cam->object().position() : object().position() + Vec3{0, 1.5f, 0};
    Vec3 view = cam ? cam->viewDirection() : object().forward();
    // Stands when the ray below meets nothing but the player, or when there is no physics world.
    aimPoint_ = from + view * aimRange;
    if (auto* world = engine().subsystem<PhysicsWorld>()) {
        std::array<RaycastHit, 8> hits;
        auto notMine = [&](const RaycastHit& h) {
            const Object* o = h.object.get();
            return !(o && (o == &object() || o->isChildOf(&object())));
        };
        const int n =
            world->raycastUntil(from, view, hits.data(), static_cast<int>(hits.size()), notMine, aimRange,
                                PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
        // Repeats the notMine test, since the list may still hold the player's own parts. The
        // first other hit wins.
        for (int i = 0; i < n; ++i) {
            const Object* o = hits[static_cast<std::size_t>(i)].object.get();
            if (o && (o == &object() || o->isChildOf(&object()))) continue;
            aimPoint_ = hits[static_cast<std::size_t>(i)].point;
            break;
        }
    }
    const bool aim = actions_.held(PlayerAction::Aim);
    const bool fire = actions_.held(PlayerAction::Fire);
    // Written on every driven frame, also when false, so letting go ends the request.
    motor.aimRequest = aim;
    motor.fireRequest = fire;
    motor.fireTarget = aimPoint_;
    if (aim || fire) motor.setLookTarget(aimPoint_);

    // Crouch is a toggle kept in crouching_: one press goes down, the next stands up.
    if (actions_.pressed(PlayerAction::Crouch)) crouching_ = !crouching_;
    if (actions_.pressed(PlayerAction::Jump)) {
        // Jumping from a crouch stands up first.
        if (crouching_)
            crouching_ = false;
        else
            motor.jumpRequest = true;
    }
    motor.crouchRequest = crouching_;
    motor.reloadRequest = actions_.pressed(PlayerAction::Reload);
    switchWeapons(motor);
}

void PlayerController::switchWeapons(CharacterMotor& motor) {
    const auto slots = static_cast<std::int32_t>(motor.weapons.size());
    if (slots <= 0) return;
    // -1 means no change. Later checks overwrite earlier ones, so a direct weapon key beats next
    // and previous.
    std::int32_t want = -1;
    if (actions_.pressed(PlayerAction::WeaponNext)) want = (motor.currentWeapon + 1) % slots;
    // Adding `slots` keeps the remainder from going negative: from slot 0 of 4, (0 - 1 + 4) % 4 is
    // 3.
    if (actions_.pressed(PlayerAction::WeaponPrevious)) want = (motor.currentWeapon - 1 + slots) % slots;
    const PlayerAction direct[] = {PlayerAction::Weapon1, PlayerAction::Weapon2, PlayerAction::Weapon3};
    for (std::int32_t i = 0; i < 3; ++i) {
        // Weapon1 picks slot 1, not 0; slot 0 is reached only by cycling. With 3 slots Weapon3
        // would need slot 3 and is ignored.
        if (actions_.pressed(direct[i]) && i + 1 < slots) want = i + 1;
    }
    if (want >= 0) motor.switchWeapon(want);
}

}  // namespace cb
