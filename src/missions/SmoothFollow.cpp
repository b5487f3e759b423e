/*
 * Moves its own object once per late frame or once per physics step, as Mode chooses. Both hooks
 * end in follow(), which reads the target's position and yaw and eases this object toward them;
 * without a target the object stays where it is.
 */
#include "missions/SmoothFollow.h"

namespace cb {

void SmoothFollow::describe(Type<SmoothFollow>& t) {
    t.field("target", &SmoothFollow::target)
        .field("offset", &SmoothFollow::offset)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("heightDamping", &SmoothFollow::heightDamping)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("X", &SmoothFollow::X)
        .field("Y", &SmoothFollow::Y)
        .field("Mode", &SmoothFollow::Mode);
}

void SmoothFollow::onLateFrame() {
    if (Mode == SmoothFollowUpdateMode::Late) follow(clock().deltaTime());
}

void SmoothFollow::onPhysicsStep() {
    if (Mode == SmoothFollowUpdateMode::Fixed) follow(clock().deltaTime());
}

void SmoothFollow::CameraSwitch(Object*, float, float) {}

void SmoothFollow::follow(float dt) {
    const Object* t = target.get();
    if (!t) return;
    const Vec3 targetPosition = t->position();
    const float wantedYaw = t->yaw() + X;
    const float wantedHeight = targetPosition.y + height;

    Object& self = object();
    // The share of the gap closed is damping times dt, clamped to 1 so that a long step lands on
    // the goal instead of passing it: 3 * 0.02 closes 6% of the yaw gap.
    const float yaw = lerpAngle(self.yaw(), wantedYaw, clamp01(rotationDamping * dt));
    const float newHeight = lerp(self.position().y, wantedHeight, clamp01(heightDamping * dt));

    Vec3 position = targetPosition - Quat::euler(0, yaw, 0) * Vec3::forward() * distance;
    position.y = newHeight;
    self.setPosition(position);
    self.lookAt(targetPosition + offset, Vec3::up());
}

}  // namespace cb
