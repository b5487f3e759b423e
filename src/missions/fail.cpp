/*
 * Sends "OnDead" to the owner of an entering collider if it is tagged "Player"; a null collider or
 * owner is ignored.
 */
#include "missions/fail.h"

#include "platform/physics/Collider.h"

namespace cb {

void fail::describe(Type<fail>& t) {
    t.op("OnTriggerEnter", &fail::OnTriggerEnter);
}

void fail::OnTriggerEnter(Collider* other) {
    Object* entering = other ? other->owner() : nullptr;
    if (!entering || !entering->compareTag("Player")) return;
    engine().sendMessage(entering, "OnDead");
    Log::info("Fail");
}

}  // namespace cb
