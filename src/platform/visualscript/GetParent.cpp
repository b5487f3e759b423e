/*
 * Looks up the target's parent, with separate warnings for no target and no parent; Parent is
 * overwritten either way.
 */
#include "platform/visualscript/GetParent.h"

#include "platform/engine/Object.h"

namespace cb::nodes {

void GetParent::In() {
    Object* target = Target.get();
    Parent = target ? target->parent() : nullptr;
    if (!target) {
        warn(Title, "the target is empty");
    } else if (!Parent) {
        warn(Title, target->path() + " has no parent");
    }
    Out = true;
}

}  // namespace cb::nodes
