/*
 * Finds the target's rigid body and pushes it, or warns and applies nothing.
 */
#include "platform/visualscript/AddForce.h"

#include "platform/engine/Component.h"

namespace cb::nodes {

void AddForce::In() {
    // Set before the checks, so Out is true even after a warning.
    Out = true;
    Object* target = Target.get();
    if (!target) {
        warn(Title, "the target is empty");
        return;
    }
    auto* body = target->getComponent<Rigidbody>();
    if (!body) {
        warn(Title, target->path() + " has no rigid body");
        return;
    }
    body->addForce(Scale != 0 ? Force * Scale : Force, UseForceMode ? Mode : ForceMode::Force);
}

}  // namespace cb::nodes
