/*
 * Turns an Animator's parameters and states into joint rotations by plain arithmetic, with no
 * clips played here. Each late frame passes its time to pose(), which reads raw targets, smooths
 * most of them into blend_, advances the stride phase and breathing clock, then writes legs, body,
 * arms and last the model's own transform. Weapons are gathered under the right hand once at
 * start; every pose then picks which of them show, and that decides whether the right arm holds a
 * gun. The model's object must be a direct child of the character, because both weapon methods
 * look for the character in its parent.
 */
#include "platform/character/PoseDriver.h"

#include <cmath>

#include "platform/character/CharacterMotor.h"
#include "platform/character/Weapon.h"

namespace cb {

void PoseDriver::describe(Type<PoseDriver>& t) {
    t.field("animator", &PoseDriver::animator)
        .field("hips", &PoseDriver::hips)
        .field("spine", &PoseDriver::spine)
        .field("head", &PoseDriver::head)
        .field("upperArmL", &PoseDriver::upperArmL)
        .field("lowerArmL", &PoseDriver::lowerArmL)
        .field("upperArmR", &PoseDriver::upperArmR)
        .field("lowerArmR", &PoseDriver::lowerArmR)
        .field("upperLegL", &PoseDriver::upperLegL)
        .field("lowerLegL", &PoseDriver::lowerLegL)
        .field("upperLegR", &PoseDriver::upperLegR)
        .field("lowerLegR", &PoseDriver::lowerLegR)
        .field("handR", &PoseDriver::handR)
        .field("hipHeight", &PoseDriver::hipHeight)
        .field("crouchDrop", &PoseDriver::crouchDrop)
        .field("walkCadence", &PoseDriver::walkCadence)
        .field("runCadence", &PoseDriver::runCadence)
        .field("blendRate", &PoseDriver::blendRate);
}

namespace {

// Covers the share 1 - e^(-rate * dt) of the gap, so two half steps land where one full step does
// and the frame rate does not change the pace. At rate 10, a step of 0.1 s closes about 63% of the
// gap.
float follow(float current, float target, float rate, float dt) {
    return current + (target - current) * (1 - std::exp(-rate * dt));
}

// Eases in and out with no slope at either end: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp
// comes first because the curve turns back down past 1.
float smoothstep(float t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}

struct Angles {
    float pitch = 0, yaw = 0, roll = 0;
};

Angles mix(Angles a, Angles b, float t) {
    return {lerp(a.pitch, b.pitch, t), lerp(a.yaw, b.yaw, t), lerp(a.roll, b.roll, t)};
}

// Sets the rotation outright, so nothing builds up from frame to frame. An unset joint is skipped,
// so a model may lack some of them.
void turn(const Ref<Object>& joint, Angles a) {
    if (Object* o = joint.get()) o->setLocalRotation(Quat::euler(a.pitch, a.yaw, a.roll));
}

}  // namespace

// Searches again whenever the reference is empty, so pose() also works before onStart has filled
// it.
Animator* PoseDriver::findAnimator() const {
    if (Animator* a = animator.get()) return a;
    return object().getComponentInParent<Animator>();
}

void PoseDriver::onStart() {
    if (!animator) animator = findAnimator();
    holdWeapons();
}

void PoseDriver::holdWeapons() {
    Object* hand = handR.get();
    Object* character = object().parent();
    if (!hand || !character) return;
    for (Weapon* w : character->getComponentsInChildren<Weapon>(true)) {
        Object* o = &w->object();
        bool inModel = false;
        // A weapon already below the model stays where it is, so running this again does not reset
        // weapons already in the hand.
        for (const Object* p = o; p && !inModel; p = p->parent()) inModel = p == &object();
        // A weapon's parts may carry Weapon components of their own: move only the outermost.
        if (inModel || (o->parent() && o->parent()->getComponentInParent<Weapon>())) continue;
        o->setParent(hand, false);
        o->setLocalPosition({});
        o->setLocalRotation(Quat::euler(90, 0, 0));  // the barrel along the forearm
    }
}

bool PoseDriver::showWeapons() {
    Object* hand = handR.get();
    if (!hand) return false;
    // With a motor, only the weapon it has in hand shows (none while a change is under way);
    // without one, every weapon that is held.
    const Object* character = object().parent();
    const CharacterMotor* motor = character ? character->getComponent<CharacterMotor>() : nullptr;
    const Weapon* inHand = motor ? motor->weaponInHand() : nullptr;
    bool armed = false;
    for (Weapon* w : hand->getComponentsInChildren<Weapon>(true)) {
        const bool show = motor ? w == inHand : w->isHeld();
        // Switches only on a difference, so a weapon whose state is right is not touched every
        // frame.
        if (w->object().activeSelf() != show) w->object().setActive(show);
        armed = armed || show;
    }
    return armed;
}

void PoseDriver::onLateFrame() {
    pose(engine().time().deltaTime);
}

void PoseDriver::pose(float dt) {
    Animator* anim = findAnimator();
    float speed = 0, crouch = 0, aim = 0, carry = 0, air = 0;
    // These three come straight from state time without smoothing, so they are cleared here and
    // end as soon as their state does. Without an animator the other blends ease to 0, a standing
    // pose.
    blend_.fall = blend_.recoil = blend_.flinch = 0;
    if (anim) {
        speed = std::clamp(anim->getFloat("Speed"), 0.0f, 1.0f);
        crouch = anim->getBool("Crouch") ? 1.0f : 0.0f;
        aim = anim->getBool("Aim") ? 1.0f : 0.0f;
        carry = anim->getBool("Carry") ? 1.0f : 0.0f;
        // An animator without this parameter counts as standing on the ground.
        air = anim->hasParameter("Grounded") && !anim->getBool("Grounded") ? 1.0f : 0.0f;
        if (anim->currentState(0) == "Dead") blend_.fall = smoothstep(anim->normalizedTime(0));
        const std::string& upper = anim->currentState(1);
        const float t = clamp01(anim->normalizedTime(1));
        // The recoil starts at 1 and dies off fast (0.25 halfway through); the flinch starts at 0,
        // peaks halfway and returns to 0.
        if (upper == "Fire") blend_.recoil = (1 - t) * (1 - t);
        if (upper == "Hit") blend_.flinch = std::sin(kPi * t);
    }
    blend_.speed = follow(blend_.speed, speed, blendRate, dt);
    blend_.crouch = follow(blend_.crouch, crouch, blendRate, dt);
    blend_.aim = follow(blend_.aim, aim, blendRate * 1.5f, dt);
    blend_.carry = follow(blend_.carry, carry, blendRate, dt);
    blend_.air = follow(blend_.air, air, blendRate, dt);
    clock_ += dt;

    const Blend& b = blend_;
    // Fades strides, breathing and held arm poses out as the body falls.
    const float live = 1 - b.fall;
    // Walk fills over speeds 0 to 0.5 and run is added over 0.5 to 1. Speed 0.75 gives walk 1 and
    // run 0.5, hence 2.15 strides per second with the default cadences.
    const float walk = clamp01(b.speed / 0.5f) * live;
    const float run = clamp01((b.speed - 0.5f) / 0.5f) * live;
    // The smoothed speed only creeps toward 0, so the threshold stops the stride; the phase is
    // kept for the next start.
    if (b.speed > 0.02f && live > 0) {
        phase_ += 2 * kPi * lerp(walkCadence, runCadence, run) * dt;
        phase_ = std::fmod(phase_, 2 * kPi);
    }
    // The cosine is the sine's rate of change, so its sign tells which leg is moving forward: the
    // left while positive, the right while negative.
    const float swing = std::sin(phase_), lift = std::cos(phase_);
    const float grounded = 1 - b.air;

    // Legs: thighs swing opposite each other, the knee of the leg coming forward bends.
    const float legAmp = (30 * walk + 18 * run) * (1 - 0.5f * b.crouch) * grounded;
    const float kneeAmp = (35 * walk + 45 * run) * grounded;
    // Negative pitch brings the thigh forward. A full crouch bends it 75 degrees and the knee 114,
    // before any stride is added.
    const float thighBend = -75 * b.crouch - 40 * b.air;
    const float kneeBend = 4 + 110 * b.crouch + 75 * b.air;
    turn(upperLegL, {thighBend - legAmp * swing, 0, -8 * b.fall});
    turn(upperLegR, {thighBend + legAmp * swing, 0, 8 * b.fall});
    turn(lowerLegL, {(kneeBend + kneeAmp * std::max(0.0f, lift)) * live, 0, 0});
    turn(lowerLegR, {(kneeBend + kneeAmp * std::max(0.0f, -lift)) * live, 0, 0});

    // Body: leans into a run, bends over a crouch, breathes standing still, flinches when hit.
    const float breathe = 1.2f * std::sin(clock_ * 1.7f) * (1 - walk) * live;
    const float lean =
        4 * walk + 10 * run + 18 * b.crouch + 6 * b.carry + breathe - 14 * b.flinch - 3 * b.recoil * b.aim;
    // Aiming removes the twist, which would otherwise swing the gun from side to side.
    const float twist = 7 * swing * walk * (1 - b.aim);
    turn(spine, {lean, twist, 0});
    // Takes back the spine's whole twist and 0.6 of its lean, to steady the head.
    turn(head, {-0.6f * lean - 12 * b.flinch, -twist, 0});
    if (Object* h = hips.get()) {
        // The absolute value gives two dips per stride, deepest when the legs are furthest apart.
        const float bob = (0.025f * walk + 0.035f * run) * std::fabs(swing);
        const Vec3 rest = h->localPosition();
        // Height is rebuilt from hipHeight each time, so the bob cannot add up; x and z keep what
        // the model has.
        h->setLocalPosition({rest.x, hipHeight - crouchDrop * b.crouch - bob, rest.z});
        h->setLocalRotation(Quat::euler(0, -5 * swing * walk, 0));
    }

    // Arms: swing against the legs; a gun in hand sits at the ready, aiming brings it up to the eye,
    // carrying lifts both arms over the shoulders.
    const bool armed = showWeapons();
    const float armAmp = (22 * walk + 30 * run) * grounded;
    const float out = 6 + 20 * b.air + 50 * b.fall + 10 * b.flinch;
    const float elbow = -(12 + 10 * walk + 70 * run) * live;
    Angles armL{armAmp * swing, 0, -out}, armR{-armAmp * swing, 0, out};
    Angles foreL{elbow, 0, 0}, foreR{elbow, 0, 0};
    if (armed) {
        // Arm poses are laid over each other in order: swing, ready, aim, carry. Each covers the
        // earlier ones by its weight, so changing the order changes which one wins.
        armR = mix(armR, {-30 - armAmp * 0.3f * swing, -20, 4}, live);
        foreR = mix(foreR, {-70, 0, 0}, live);
    }
    // Carrying pushes aiming out: with aim 1 and carry 0.5 the weight is 0.5.
    const float aimW = b.aim * live * (1 - b.carry);
    armR = mix(armR, {-85 + 9 * b.recoil, -12, 0}, aimW);
    foreR = mix(foreR, {-12 - 6 * b.recoil, 0, 0}, aimW);
    armL = mix(armL, {-78, 38, 0}, aimW);
    foreL = mix(foreL, {-38, 0, 0}, aimW);
    const float carryW = b.carry * live;
    armL = mix(armL, {-150, 10, -10}, carryW);
    armR = mix(armR, {-150, -10, 10}, carryW);
    foreL = mix(foreL, {-80, 0, 0}, carryW);
    foreR = mix(foreR, {-80, 0, 0}, carryW);
    turn(upperArmL, armL);
    turn(upperArmR, armR);
    turn(lowerArmL, foreL);
    turn(lowerArmR, foreR);

    // Death: the whole model falls back about its feet and comes to rest on the ground.
    object().setLocalRotation(Quat::euler(-90 * b.fall, 0, 0));
    const Vec3 at = object().localPosition();
    // The local height is overwritten on every pose, so an offset set on the model itself would be
    // lost; x and z are kept.
    object().setLocalPosition({at.x, 0.12f * b.fall, at.z});
}

}  // namespace cb
