#pragma once
// The character pack's motor: what moves a player or an AI character, on the object's character
// controller. Whoever drives it (a player controller, an AI controller) gives it this frame's input —
// a movement direction and magnitude (0.5 walks, 1 runs), a look target, the fire request and fire
// target, aim, crouch, jump — and the motor carries it out in its late per-frame step: it turns toward
// the look target, walks or runs (slower crouched), jumps, falls, handles the weapon slots and fires
// the weapon in hand. Input does not persist: a frame without it is a frame standing still. Its
// character's Animator (on the object or its first child that has one) gets "Speed", "Crouch", "Aim",
// "Grounded", "Dead" every frame and the triggers "Fire", "Hit" and "Jump".
//
// Both of its steps (the late step and the root-motion step that moves the controller) do nothing
// while the pack's gate is closed (CharacterPack::gateClosed).
#include <cstdint>
#include <vector>

#include "platform/character/Weapon.h"
#include "platform/engine/Engine.h"

namespace cb {

class Animator;
class CharacterController;
struct HitInfo;

class CharacterMotor : public Component {
  public:
    bool isAlive = true;
    bool isGrounded = true;
    bool isCrouching = false;
    // Aim or fire was asked for in the last step.
    bool isAiming = false;
    std::int32_t currentWeapon = 0;
    // Set by a weapon switch; cleared once the new weapon is in hand (after its drawTime).
    bool isChangingWeapon = false;
    // The weapon slots by number; an empty slot (often 0) is empty hands.
    std::vector<Ref<Weapon>> weapons;

    // Metres per second at movement magnitude 0.5 and 1; crouched, at most crouchSpeed.
    float walkSpeed = 2.0f;
    float runSpeed = 5.5f;
    float crouchSpeed = 1.2f;
    // Degrees per second toward the look target (or, without one, the way it moves).
    float turnSpeed = 720;
    float jumpHeight = 1.0f;
    float gravity = 20;
    // The capsule's height while crouching; standing up waits for headroom.
    float crouchHeight = 1.2f;
    // Scene layer masks: `None` is the layer a body sinks to (Sinkit); `Ground` is the scene's.
    LayerMask None = LayerMask::nothing();
    LayerMask Ground = LayerMask::everything();

    // This frame's input.
    Vec3 movementDirection;
    float movementMagnitude = 0;
    bool fireRequest = false;
    Vec3 fireTarget;
    bool aimRequest = false;
    bool crouchRequest = false;
    bool jumpRequest = false;
    // Reload the weapon in hand (its own reload: it refuses a full magazine or an empty reserve).
    bool reloadRequest = false;

    static void describe(Type<CharacterMotor>& t);

    void inputMovement(Vec3 direction, float magnitude) {
        movementDirection = direction;
        movementMagnitude = magnitude;
    }
    // Turn toward this point in this frame's step.
    void setLookTarget(Vec3 target) {
        lookTarget_ = target;
        hasLookTarget_ = true;
    }

    void onStart() override;
    void onLateFrame() override;
    // The root-motion step of its animator: moves the controller by what the late step worked out. The
    // late step runs it once the animator has had its frame.
    void OnAnimatorMove();

    // A switch happens only on the ground and to a different slot; true when it happened.
    bool switchWeapon(std::int32_t slot);
    // The weapon in hand, or null (empty hands, or a change under way).
    Weapon* weaponInHand() const;
    // The weapon of the slot chosen, in hand or on its way there (what a HUD shows), or null.
    Weapon* chosenWeapon() const;
    // The magnitude the last step applied (what "Speed" shows).
    float appliedMagnitude() const { return applied_; }

    void OnHit(const HitInfo& hit);
    // Marks the character dead, once; the pack's hooks say what follows.
    void OnDead();
    // A dead body sinks out of the way: its object goes to layer `None` (the mask's value as a number).
    void Sinkit();
    // Back to full health and alive, where the character stands.
    void ReSpawn();

  private:
    Animator* animator();
    void turn(float dt);
    void crouch(CharacterController* cc);
    bool headroom(const CharacterController& cc) const;
    void handleWeapons(float dt);
    void writeAnimator(bool fired, bool jumped);
    void clearInput();

    Vec3 lookTarget_;
    bool hasLookTarget_ = false;
    Vec3 motion_;  // for the root-motion step
    float verticalSpeed_ = 0;
    float applied_ = 0;
    std::int32_t heldSlot_ = -1;  // the slot drawn or being drawn; -1 before the first step
    float drawLeft_ = 0;
    bool hitPending_ = false;
    float standHeight_ = 0;
    Vec3 standCenter_;
    Ref<Animator> animator_;
    bool animatorLooked_ = false;
};

}  // namespace cb
