/*
 * Copies the destination's position, and on request its rotation, to each target, skipping empty
 * entries.
 */
#include "platform/visualscript/Teleport.h"

#include "platform/engine/Object.h"

namespace cb::nodes {

void Teleport::In() {
    // Set before the check, so Out is true even when nothing moves.
    Out = true;
    const Object* destination = Destination.get();
    if (!destination) {
        warn(Title, "the destination is empty");
        return;
    }
    for (const Ref<Object>& ref : Target) {
        Object* target = ref.get();
        if (!target) continue;
        target->setPosition(destination->position());
        if (UpdateRotation) target->setRotation(destination->rotation());
    }
}

}  // namespace cb::nodes
