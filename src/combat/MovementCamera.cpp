/*
 * Applies one turn to both the offset from point and the rotation, so the object keeps its
 * distance and the same side toward the centre at any frame rate.
 */
#include "combat/MovementCamera.h"

namespace cb {

void MovementCamera::describe(Type<MovementCamera>& t) {
    t.field("target", &MovementCamera::target).field("speedMove", &MovementCamera::speedMove);
}

void MovementCamera::onStart() {
    if (const Object* t = target.get()) point = t->position();
}

void MovementCamera::onFrame() {
    const Quat turn = Quat::axisAngle(Vec3::up(), 20 * speedMove * clock().deltaTime());
    Object& self = object();
    self.setPosition(point + turn * (self.position() - point));
    self.setRotation(turn * self.rotation());
}

}  // namespace cb
