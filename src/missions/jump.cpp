/*
 * Plays "JumpBig" on introplayer when the entering collider's owner is named exactly
 * "jumptrigger". Other entrants cause nothing but the first log line, and an empty introplayer is
 * reported with this object's path.
 */
#include "missions/jump.h"

#include "platform/physics/Collider.h"

namespace cb {

void jump::describe(Type<jump>& t) {
    t.field("introplayer", &jump::introplayer).op("OnTriggerEnter", &jump::OnTriggerEnter);
}

void jump::OnTriggerEnter(Collider* other) {
    Log::info("Jump trigger");
    const Object* entering = other ? other->owner() : nullptr;
    if (!entering || entering->name() != "jumptrigger") return;
    if (Animator* a = introplayer.get()) {
        a->play("JumpBig", 0);
    } else {
        Log::warning("jump " + object().path() + ": no introplayer to play JumpBig on");
    }
    Log::info("Jump inner trigger");
}

}  // namespace cb
