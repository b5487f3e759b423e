/*
 * Registers the two trigger handlers by name and logs a line with both objects' names for each
 * call, ignoring a null object.
 */
#include "platform/physics/TriggerLog.h"

#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace cb {

void TriggerLog::describe(Type<TriggerLog>& t) {
    t.op("OnTriggerEnter", &TriggerLog::OnTriggerEnter).op("OnTriggerExit", &TriggerLog::OnTriggerExit);
}

void TriggerLog::OnTriggerEnter(Object* other) {
    if (other) Log::info(other->name() + " entered " + object().name());
}

void TriggerLog::OnTriggerExit(Object* other) {
    if (other) Log::info(other->name() + " left " + object().name());
}

}  // namespace cb
