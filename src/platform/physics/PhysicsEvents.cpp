/*
 * Lists the fields of the three physics records by name, so that code working through Type can
 * reach them. Each name is a string paired with a member pointer: renaming a member leaves its
 * string as it was, and a new member stays unlisted until it is added here.
 */
#include "platform/physics/PhysicsEvents.h"

#include "platform/engine/Registry.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

void Collision::describe(Type<Collision>& t) {
    t.field("collider", &Collision::collider)
        .field("object", &Collision::object)
        .field("rigidbody", &Collision::rigidbody)
        .field("point", &Collision::point)
        .field("normal", &Collision::normal)
        .field("relativeVelocity", &Collision::relativeVelocity);
}

// `controller` is the one that moved; the collider, object and rigidbody entries belong to what it
// ran into.
void ControllerHit::describe(Type<ControllerHit>& t) {
    t.field("controller", &ControllerHit::controller)
        .field("collider", &ControllerHit::collider)
        .field("object", &ControllerHit::object)
        .field("rigidbody", &ControllerHit::rigidbody)
        .field("point", &ControllerHit::point)
        .field("normal", &ControllerHit::normal)
        .field("moveDirection", &ControllerHit::moveDirection)
        .field("moveLength", &ControllerHit::moveLength);
}

// All seven members are listed, `isTrigger` included, so a reader can tell trigger hits from solid
// ones.
void RaycastHit::describe(Type<RaycastHit>& t) {
    t.field("point", &RaycastHit::point)
        .field("normal", &RaycastHit::normal)
        .field("distance", &RaycastHit::distance)
        .field("collider", &RaycastHit::collider)
        .field("object", &RaycastHit::object)
        .field("rigidbody", &RaycastHit::rigidbody)
        .field("isTrigger", &RaycastHit::isTrigger);
}

}  // namespace cb
