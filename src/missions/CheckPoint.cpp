/*
 * Reports progress to the objective handler when an object tagged "Player" collides with the
 * marker; other colliders and vanished ones are ignored.
 */
#include "missions/CheckPoint.h"

#include "missions/ObjectiveHandler.h"

namespace cb {

void CheckPoint::describe(Type<CheckPoint>& t) {
    t.op("OnCollisionEnter", &CheckPoint::OnCollisionEnter);
}

void CheckPoint::OnCollisionEnter(const Collision& collision) {
    const Object* other = collision.object.get();
    if (!other || !other->compareTag("Player")) return;
    if (ObjectiveHandler* handler = ObjectiveHandler::instance.get()) {
        handler->Progressed();
    } else {
        Log::warning("CheckPoint " + object().path() + ": no ObjectiveHandler to report to");
    }
    Log::info("checkpoint");
    // Runs with or without a handler, so the marker is used up either way.
    object().setActive(false);
}

}  // namespace cb
