#pragma once
#include <vector>

#include "missions/AssociatedObject.h"
#include "missions/ObjectiveTypes.h"

namespace cb {

struct Objective {
    ObjectiveTypes type = ObjectiveTypes::Secure;
    // Move the player character to PositionRef when the objective begins.
    bool SwitchPlayer = false;
    Ref<Object> PositionRef;
    // Without Use both lists below are ignored.
    bool Use = false;
    std::vector<Ref<Object>> AsociatedObjectsToEnable;
    std::vector<Ref<Object>> AsociatedObjectsToDisable;
    // For a Kill objective, their number is the number of kills required.
    std::vector<AssociatedObject> AsociatedObjects;

    static void describe(Type<Objective>& t);
};

}  // namespace cb
