/*
 * Lists the controller's settings, builds its capsule, and passes moves to the physics world, or
 * straight to the object when there is none.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletWorld.h"

namespace cb {

void CharacterController::describe(Type<CharacterController>& t) {
    t.base<Collider>()
        .field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance);
}

ColliderShape CharacterController::shape(Vec3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Kind::Capsule;
    out.axis = 1;
    out.center = cb::scale(center, s);
    // The axis stays y, so only x and z widen the capsule; at scale (1, 2, 3) radius 0.5 becomes
    // 1.5.
    out.radius = std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.z));
    out.height = std::max(std::fabs(height * s.y), 2 * out.radius);
    return out;
}

int CharacterController::move(Vec3 motion) {
    // The world sets flags_ itself; a move shorter than minMoveDistance returns 0 but keeps the
    // earlier flags, so isGrounded() does not flicker.
    if (physics::BulletWorld* w = physicsWorld()) return w->move(*this, motion);
    // Outside a physics world there is nothing to run into.
    object().setPosition(object().position() + motion);
    return flags_ = CollisionFlags::None;
}

}  // namespace cb
