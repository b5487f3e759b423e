/*
 * Supplies an empty describe, so this base registers nothing of its own.
 */
#include "platform/visualscript/GraphComponent.h"

#include "platform/engine/Registry.h"

namespace cb {

void GraphComponent::describe(Type<GraphComponent>&) {}

}  // namespace cb
