/*
 * Places the camera around its target in two separate halves: orbit() only changes the yaw and
 * pitch, and place() turns them into a position and rotation each late frame. place() blends the
 * normal and aiming offsets, sweeps a ball from the pivot along the result and shortens the arm to
 * what is clear. aimBlend_ and reach_ carry over between frames, which makes both changes gradual.
 */
#include "platform/character/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterPack.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

void ThirdPersonCamera::describe(Type<ThirdPersonCamera>& t) {
    t.field("target", &ThirdPersonCamera::target)
        .field("belowTop", &ThirdPersonCamera::belowTop)
        .field("height", &ThirdPersonCamera::height)
        .field("distance", &ThirdPersonCamera::distance)
        .field("aimDistance", &ThirdPersonCamera::aimDistance)
        .field("shoulder", &ThirdPersonCamera::shoulder)
        .field("aimShoulder", &ThirdPersonCamera::aimShoulder)
        .field("aimTime", &ThirdPersonCamera::aimTime)
        .field("yaw", &ThirdPersonCamera::yaw)
        .field("pitch", &ThirdPersonCamera::pitch)
        .field("minPitch", &ThirdPersonCamera::minPitch)
        .field("maxPitch", &ThirdPersonCamera::maxPitch)
        .field("radius", &ThirdPersonCamera::radius)
        .field("returnSpeed", &ThirdPersonCamera::returnSpeed)
        .field("obstacles", &ThirdPersonCamera::obstacles);
}

void ThirdPersonCamera::onStart() {
    // The pack's choice replaces the target field; with none, the field stands.
    if (Object* chosen = CharacterPack::of(engine()).followTarget(engine())) target = chosen;
    // It starts behind the character, looking the way the character does.
    if (Object* t = target.get()) yaw = t->eulerAngles().y;
    pitch = std::clamp(pitch, minPitch, maxPitch);
    place(true);
}

void ThirdPersonCamera::orbit(float right, float up) {
    // Yaw adds to itself, so one NaN or infinite input would otherwise stay in the angle for good.
    if (!std::isfinite(right) || !std::isfinite(up)) return;
    yaw = std::fmod(yaw + right, 360.0f);
    // Subtracted because positive pitch looks down, while `up` is upward.
    pitch = std::clamp(pitch - up, minPitch, maxPitch);
}

void ThirdPersonCamera::onLateFrame() {
    place(false);
}

Vec3 ThirdPersonCamera::pivotOf(const Object& t) const {
    const auto* cc = t.getComponent<CharacterController>();
    if (!cc) return t.position() + Vec3{0, height, 0};
    const float sy = std::fabs(t.lossyScale().y);
    // A controller centred at 0 and 1.8 high, at scale 1, puts the pivot 0.6 above the target with
    // the default belowTop. The scale applies to the controller's size but not to belowTop.
    return t.position() + Vec3{0, (cc->center.y + cc->height / 2) * sy - belowTop, 0};
}

void ThirdPersonCamera::place(bool snap) {
    Object* t = target.get();
    if (!t) return;
    const float dt = clock().deltaTime();
    const auto* motor = t->getComponent<CharacterMotor>();
    const float aimWant = motor && motor->isAiming ? 1.0f : 0.0f;
    // An aimTime of 0 switches at once and keeps the division below from dividing by zero.
    if (snap || aimTime <= 0) {
        aimBlend_ = aimWant;
    } else {
        const float step = dt / aimTime;
        // Moves at a steady rate and stops exactly at the goal: with 0.15 s, a frame of 0.05 s
        // covers a third of the way.
        aimBlend_ =
            aimBlend_ < aimWant ? std::min(aimWant, aimBlend_ + step) : std::max(aimWant, aimBlend_ - step);
    }

    const Quat view = Quat::euler(pitch, yaw, 0);
    const Vec3 side = lerp(shoulder, aimShoulder, aimBlend_);
    const float back = lerp(distance, aimDistance, aimBlend_);
    const Vec3 pivot = pivotOf(*t);
    // The shoulder is part of the swept offset, so a wall beside the character shortens the arm as
    // well as one behind.
    const Vec3 offset = view * Vec3{side.x, side.y, -back};
    const float want = offset.length();
    const Vec3 dir = want > 1e-6f ? offset / want : Vec3{};

    float clear = want;
    if (auto* world = engine().subsystem<PhysicsWorld>(); world && want > 1e-6f) {
        RaycastHit hit;
        if (world->sphereCast(pivot, radius, dir, &hit, want, obstacles, QueryTriggers::Ignore, t))
            clear = std::max(hit.distance, 0.0f);
    }
    // In at once (never through a wall), back out at a walking pace.
    if (snap || reach_ < 0 || clear <= reach_)
        reach_ = clear;
    else
        reach_ = std::min(clear, reach_ + returnSpeed * dt);

    // A shorter reach draws the camera in along the same line, shoulder included. Once a wall is
    // gone, a 0.05 s frame wins back 0.3 m at the default returnSpeed.
    object().setPosition(pivot + dir * reach_);
    object().setRotation(view);
}

}  // namespace cb
