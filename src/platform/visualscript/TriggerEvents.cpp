/*
 * Passes the three physics messages through raise(), which keeps the shared count and wraps the
 * other collider's owner for the listeners.
 */
#include "platform/visualscript/TriggerEvents.h"

#include "platform/engine/Registry.h"
#include "platform/physics/Collider.h"

namespace cb {

void TriggerEvents::describe(Type<TriggerEvents>& t) {
    t.field("TimesToTrigger", &TriggerEvents::TimesToTrigger)
        .op("OnTriggerEnter", &TriggerEvents::OnTriggerEnter)
        .op("OnTriggerExit", &TriggerEvents::OnTriggerExit)
        .op("OnTriggerStay", &TriggerEvents::OnTriggerStay);
}

void TriggerEvents::setTimesToTrigger(std::int32_t count) {
    TimesToTrigger = count;
    // Needed even for a count of 0, which would otherwise stay blocked after an earlier count ran
    // out.
    spent_ = false;
}

void TriggerEvents::OnTriggerEnter(Collider* other) {
    raise(OnEnterTrigger, other);
}
void TriggerEvents::OnTriggerExit(Collider* other) {
    raise(OnExitTrigger, other);
}
void TriggerEvents::OnTriggerStay(Collider* other) {
    raise(WhileInsideTrigger, other);
}

void TriggerEvents::raise(Event& event, Collider* other) {
    // A used-up count reads 0, the same as unlimited; only spent_ tells them apart. From 2, the
    // first event leaves 1, the second leaves 0 and is still raised, the third stops here.
    if (spent_) return;
    // A negative count never reaches 0 either: it is left as it is rather than run down.
    if (TimesToTrigger > 0 && --TimesToTrigger == 0) spent_ = true;
    TriggerEventArgs args;
    args.other = other ? other->owner() : nullptr;
    event.raise(&object(), args);
}

}  // namespace cb
