/*
 * Passes controller hits on to the listeners of OnHit.
 */
#include "platform/visualscript/ControllerCollisionEvents.h"

#include "platform/engine/Registry.h"

namespace cb {

void ControllerCollisionEvents::describe(Type<ControllerCollisionEvents>& t) {
    t.op("OnControllerColliderHit", &ControllerCollisionEvents::OnControllerColliderHit);
}

void ControllerCollisionEvents::OnControllerColliderHit(const ControllerHit& hit) {
    // The sender lets a listener on several objects tell them apart.
    OnHit.raise(&object(), hit);
}

}  // namespace cb
