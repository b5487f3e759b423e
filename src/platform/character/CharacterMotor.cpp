/*
 * Turns one frame of requests into movement, weapon handling and animator values. onLateFrame
 * settles the crouch first, then works out speed, turn and vertical motion, lets handleWeapons
 * advance a change before reloading and firing, and leaves the displacement in motion_ for
 * OnAnimatorMove to spend. Animator values go out after the move, so they carry the new
 * isGrounded, and clearInput wipes the requests last. verticalSpeed_ and isGrounded carry jumps
 * and falls from frame to frame, while heldSlot_ differing from currentWeapon marks a weapon
 * change still to be started.
 */
#include "platform/character/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterPack.h"
#include "platform/character/HitInfo.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {
namespace {

// Held against the ground while standing on it, so walking down a slope or off a low step stays on it.
constexpr float kStickToGround = 10;

// Writes a parameter the character's controller asset has, or any parameter when it has no asset
// (tests and capsules read them); a parameter the asset lacks is skipped without a word.
bool wants(const Animator& a, const char* name) {
    return !a.controller || a.hasParameter(name);
}

// Degrees about the up axis: 0 along +z and 90 along +x, which is why x comes first in atan2.
float flatYaw(Vec3 d) {
    return std::atan2(d.x, d.z) * kRad2Deg;
}

}  // namespace

// CharacterPack::died sends "OnDead" by name, so that op's name has to stay in step with it.
void CharacterMotor::describe(Type<CharacterMotor>& t) {
    t.field("isAlive", &CharacterMotor::isAlive)
        .field("isGrounded", &CharacterMotor::isGrounded)
        .field("isCrouching", &CharacterMotor::isCrouching)
        .field("isAiming", &CharacterMotor::isAiming)
        .field("currentWeapon", &CharacterMotor::currentWeapon)
        .field("isChangingWeapon", &CharacterMotor::isChangingWeapon)
        .field("weapons", &CharacterMotor::weapons)
        .field("walkSpeed", &CharacterMotor::walkSpeed)
        .field("runSpeed", &CharacterMotor::runSpeed)
        .field("crouchSpeed", &CharacterMotor::crouchSpeed)
        .field("turnSpeed", &CharacterMotor::turnSpeed)
        .field("jumpHeight", &CharacterMotor::jumpHeight)
        .field("gravity", &CharacterMotor::gravity)
        .field("crouchHeight", &CharacterMotor::crouchHeight)
        .field("None", &CharacterMotor::None)
        .field("Ground", &CharacterMotor::Ground)
        .field("movementDirection", &CharacterMotor::movementDirection)
        .field("movementMagnitude", &CharacterMotor::movementMagnitude)
        .field("fireRequest", &CharacterMotor::fireRequest)
        .field("fireTarget", &CharacterMotor::fireTarget)
        .op("OnAnimatorMove", &CharacterMotor::OnAnimatorMove)
        .op("OnHit", &CharacterMotor::OnHit)
        .op("OnDead", &CharacterMotor::OnDead)
        .op("Sinkit", &CharacterMotor::Sinkit)
        .op("ReSpawn", &CharacterMotor::ReSpawn);
}

// Records the standing capsule that crouch() shrinks and later restores, so it has to run while
// the capsule still has its full height.
void CharacterMotor::onStart() {
    if (auto* cc = getComponent<CharacterController>()) {
        standHeight_ = cc->height;
        standCenter_ = cc->center;
    }
    // The weapon the scene put in hand is there from the start; the others are away.
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        if (Weapon* w = weapons[i].get()) {
            const bool inHand = static_cast<std::int32_t>(i) == currentWeapon;
            // The weapons put away get their holder later, when handleWeapons draws them.
            if (inHand) w->holder = &object();
            w->setHeld(inHand);
        }
    }
    // With the slots equal, the first step sees no change and the weapon already out skips its
    // draw time.
    heldSlot_ = currentWeapon;
}

// A failed search is not remembered, so an animator that arrives later, say with a model, is still
// found on a following step.
Animator* CharacterMotor::animator() {
    if (Animator* a = animator_.get()) return a;
    Animator* a = getComponent<Animator>();
    if (!a) a = object().getComponentInChildren<Animator>(true);
    animator_ = a;
    return a;
}

// Comparing the slots covers the gap between a write to currentWeapon and the next handleWeapons,
// when the old weapon is still out.
Weapon* CharacterMotor::weaponInHand() const {
    if (isChangingWeapon || heldSlot_ != currentWeapon || currentWeapon < 0 ||
        currentWeapon >= static_cast<std::int32_t>(weapons.size()))
        return nullptr;
    return weapons[static_cast<std::size_t>(currentWeapon)].get();
}

Weapon* CharacterMotor::chosenWeapon() const {
    if (currentWeapon < 0 || currentWeapon >= static_cast<std::int32_t>(weapons.size())) return nullptr;
    return weapons[static_cast<std::size_t>(currentWeapon)].get();
}

// Only records the choice; handleWeapons swaps the weapons in the next step. The slot is not
// checked against the list, because a number outside it counts as empty hands.
bool CharacterMotor::switchWeapon(std::int32_t slot) {
    if (slot == currentWeapon || !isGrounded) return false;
    currentWeapon = slot;
    isChangingWeapon = true;
    return true;
}

void CharacterMotor::onLateFrame() {
    if (CharacterPack::of(engine()).gateClosed(engine())) return;
    const float dt = clock().deltaTime();
    auto* cc = getComponent<CharacterController>();

    crouch(cc);

    // Where it goes this frame, flat on the ground.
    Vec3 dir{movementDirection.x, 0, movementDirection.z};
    dir = dir.normalized();
    float magnitude = isAlive && dir.lengthSquared() > 0 ? std::clamp(movementMagnitude, 0.0f, 1.0f) : 0.0f;
    // std::clamp passes NaN through, and from here it would spread into the speed and the
    // position.
    if (!std::isfinite(magnitude)) magnitude = 0;
    // Two straight pieces that meet at walkSpeed. With speeds 2 and 5.5, magnitude 0.25 gives 1
    // m/s and 0.75 gives 3.75 m/s.
    float speed = magnitude <= 0.5f ? walkSpeed * magnitude / 0.5f
                                    : lerp(walkSpeed, runSpeed, (magnitude - 0.5f) / 0.5f);
    if (isCrouching) {
        // Capping at 0.5 also caps what "Speed" shows, so a crouched character never reports a
        // run. Full input gives crouchSpeed, and 0.25 gives half of it.
        magnitude = std::min(magnitude, 0.5f);
        speed = crouchSpeed * magnitude / 0.5f;
    }
    applied_ = magnitude;
    // Must come before turn(): without a look target the character faces the way it moves.
    if (magnitude > 0 && !hasLookTarget_) setLookTarget(object().position() + dir);
    if (isAlive) turn(dt);

    bool jumped = false;
    float rise = 0;
    if (jumpRequest && isAlive && isGrounded && !isCrouching && jumpHeight > 0) {
        // The take-off speed whose rise ends at jumpHeight, from v * v = 2 * g * h. Gravity 20 and
        // height 1 give about 6.32 m/s.
        verticalSpeed_ = std::sqrt(2 * std::max(gravity, 0.0f) * jumpHeight);
        jumped = true;
    }
    // The speed test lets a jump keep rising when isGrounded is still set from before, as it is
    // after a move too short to update it.
    if (!jumped && isGrounded && verticalSpeed_ <= 0) {
        verticalSpeed_ = -kStickToGround;
        rise = verticalSpeed_ * dt;
    } else {
        // The exact fall over the frame, so a jump peaks at its height whatever the frame rate.
        rise = (verticalSpeed_ - 0.5f * gravity * dt) * dt;
        // Lowered only after rise is taken, which needs the speed at the start of the frame. From
        // 6 m/s with gravity 20 and dt 0.1, the rise is (6 - 1) * 0.1 = 0.5 m and the next frame
        // starts at 4 m/s.
        verticalSpeed_ -= gravity * dt;
    }

    // Runs before reload and fire, so a weapon whose draw ends in this step can already fire in
    // it.
    handleWeapons(dt);
    isAiming = isAlive && (aimRequest || fireRequest);
    if (reloadRequest && isAlive) {
        if (Weapon* w = weaponInHand()) w->Reload();
    }
    bool fired = false;
    if (fireRequest && isAlive) {
        if (Weapon* w = weaponInHand()) fired = w->fire(fireTarget);
    }

    motion_ = dir * (speed * dt) + Vec3{0, rise, 0};
    OnAnimatorMove();
    writeAnimator(fired, jumped);
    clearInput();
}

// Takes motion_ and zeroes it, so a second call in the same frame does not apply the displacement
// twice.
void CharacterMotor::OnAnimatorMove() {
    if (CharacterPack::of(engine()).gateClosed(engine())) return;
    const Vec3 motion = motion_;
    motion_ = {};
    if (auto* cc = getComponent<CharacterController>(); cc && cc->isActiveAndEnabled()) {
        const int flags = cc->move(motion);
        // A move too short to make leaves the last contact as it was.
        if (motion.length() >= cc->minMoveDistance) isGrounded = (flags & CollisionFlags::Below) != 0;
        // Hitting a ceiling ends the climb at once; otherwise the character would hang there until
        // gravity had used up the remaining speed.
        if ((flags & CollisionFlags::Above) && verticalSpeed_ > 0) verticalSpeed_ = 0;
    } else {
        // No controller, nothing to stand on: it slides over the level it is on.
        object().setPosition(object().position() + Vec3{motion.x, 0, motion.z});
    }
}

// Turns by the shorter way, at most turnSpeed * dt: at 720 degrees per second and dt 0.025 that is
// 18 degrees, so a quarter turn takes five steps. A target straight above or below gives no
// direction and is ignored. Setting the rotation from yaw alone also levels pitch and roll.
void CharacterMotor::turn(float dt) {
    if (!hasLookTarget_) return;
    const Vec3 to = lookTarget_ - object().position();
    if (to.x * to.x + to.z * to.z < 1e-8f) return;
    const float yaw = object().eulerAngles().y;
    const float step = deltaAngle(yaw, flatYaw(to));
    const float most = turnSpeed * dt;
    const float turned = std::fabs(step) <= most ? step : std::copysign(most, step);
    if (std::fabs(turned) < 1e-4f) return;
    object().setRotation(Quat::euler(0, yaw + turned, 0));
}

void CharacterMotor::crouch(CharacterController* cc) {
    const bool want = crouchRequest && isAlive;
    if (want == isCrouching) return;
    if (!cc) {
        isCrouching = want;
        return;
    }
    // Without headroom isCrouching stays true, so the attempt to stand is made again on each step
    // until there is room.
    if (!want && !headroom(*cc)) return;
    isCrouching = want;
    const float h = want ? std::min(crouchHeight, standHeight_) : standHeight_;
    cc->height = h;
    // The feet stay where they are; the top comes down.
    cc->center = standCenter_ - Vec3{0, (standHeight_ - h) / 2, 0};
    if (auto* world = engine().subsystem<PhysicsWorld>()) world->syncTransforms();
}

// Sweeps a sphere up from the capsule's top cap through the height to be regained. It reads the
// crouched height from cc, so crouch() must call it before restoring that height. Slightly under
// the full radius, the sphere does not catch on walls the capsule merely touches. Without a
// physics world nothing can block.
bool CharacterMotor::headroom(const CharacterController& cc) const {
    auto* world = engine().subsystem<PhysicsWorld>();
    if (!world) return true;
    const Vec3 s = object().lossyScale();
    const float r = cc.radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float top = cc.center.y * s.y + cc.height * std::fabs(s.y) / 2 - r;
    const float rise = (standHeight_ - cc.height) * std::fabs(s.y);
    const Vec3 from = object().position() + Vec3{0, top, 0};
    return !world->sphereCast(from, r * 0.95f, Vec3::up(), nullptr, rise + cc.skinWidth,
                              PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore, &object());
}

// Works by comparing slots, so writing currentWeapon directly starts a change just as switchWeapon
// does. Changing again during a draw puts away the half-drawn weapon and starts the new one's full
// time.
void CharacterMotor::handleWeapons(float dt) {
    if (currentWeapon != heldSlot_) {
        // A new slot: the old weapon goes away and the new one takes its draw time.
        const auto slots = static_cast<std::int32_t>(weapons.size());
        if (heldSlot_ >= 0 && heldSlot_ < slots) {
            if (Weapon* old = weapons[static_cast<std::size_t>(heldSlot_)].get()) old->setHeld(false);
        }
        heldSlot_ = currentWeapon;
        Weapon* next = currentWeapon >= 0 && currentWeapon < slots
                           ? weapons[static_cast<std::size_t>(currentWeapon)].get()
                           : nullptr;
        drawLeft_ = next ? std::max(next->drawTime, 0.0f) : 0.0f;
        isChangingWeapon = true;
    }
    if (!isChangingWeapon) return;
    drawLeft_ -= dt;
    // The small tolerance keeps rounding in the repeated subtraction from costing an extra frame.
    // A draw time of 0 ends in the step that began it.
    if (drawLeft_ > 1e-6f) return;
    drawLeft_ = 0;
    isChangingWeapon = false;
    if (currentWeapon >= 0 && currentWeapon < static_cast<std::int32_t>(weapons.size())) {
        if (Weapon* w = weapons[static_cast<std::size_t>(currentWeapon)].get()) {
            w->holder = &object();
            w->setHeld(true);
        }
    }
}

void CharacterMotor::writeAnimator(bool fired, bool jumped) {
    Animator* a = animator();
    const bool hit = hitPending_;
    // Cleared even when there is no animator, so one that turns up later does not play an old hit.
    hitPending_ = false;
    if (!a) return;
    if (wants(*a, "Speed")) a->setFloat("Speed", applied_);
    if (wants(*a, "Crouch")) a->setBool("Crouch", isCrouching);
    if (wants(*a, "Aim")) a->setBool("Aim", isAiming);
    if (wants(*a, "Grounded")) a->setBool("Grounded", isGrounded);
    if (wants(*a, "Dead")) a->setBool("Dead", !isAlive);
    if (fired && wants(*a, "Fire")) a->setTrigger("Fire");
    if (hit && wants(*a, "Hit")) a->setTrigger("Hit");
    if (jumped && wants(*a, "Jump")) a->setTrigger("Jump");
}

void CharacterMotor::clearInput() {
    movementDirection = {};
    movementMagnitude = 0;
    fireRequest = false;
    aimRequest = false;
    crouchRequest = false;
    jumpRequest = false;
    reloadRequest = false;
    hasLookTarget_ = false;
}

// Several hits before the next step merge into one "Hit" trigger.
void CharacterMotor::OnHit(const HitInfo&) {
    hitPending_ = true;
}

void CharacterMotor::OnDead() {
    if (!isAlive) return;
    // Set before the hook runs, so a hook that brings on another OnDead does not start the death
    // twice.
    isAlive = false;
    CharacterPack::of(engine()).motorDied(*this);
}

void CharacterMotor::Sinkit() {
    object().setLayer(static_cast<int>(None.bits));
}

void CharacterMotor::ReSpawn() {
    if (auto* health = getComponent<CharacterHealth>()) health->health = health->maxHealth;
    // Also arms OnDead again, which ignores a character already dead.
    isAlive = true;
}

}  // namespace cb
