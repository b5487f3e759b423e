/*
 * Registers the fields of an objective by name; the spelling in each string is the registered
 * name, so correcting "Asociated" here would change it.
 */
#include "missions/Objective.h"

namespace cb {

void Objective::describe(Type<Objective>& t) {
    t.field("type", &Objective::type)
        .field("SwitchPlayer", &Objective::SwitchPlayer)
        .field("PositionRef", &Objective::PositionRef)
        .field("Use", &Objective::Use)
        .field("AsociatedObjectsToEnable", &Objective::AsociatedObjectsToEnable)
        .field("AsociatedObjectsToDisable", &Objective::AsociatedObjectsToDisable)
        .field("AsociatedObjects", &Objective::AsociatedObjects);
}

}  // namespace cb
