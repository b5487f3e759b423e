/*
 * Enters the mission and dialog classes in the registry under text names, after the two
 * enumerations.
 */
#include "core/GameTypes.h"

#include "core/GameDialogs_KT70.h"
#include "core/GameManager_KT70.h"
#include "core/GameStates.h"
#include "missions/AssociatedObject.h"
#include "missions/Level.h"
#include "missions/MissionController.h"
#include "missions/Objective.h"
#include "missions/ObjectiveHandler.h"
#include "missions/ObjectiveTypes.h"

namespace cb {

void registerGameTypes() {
    Registry& r = registry();
    // registerCoreTypes lists the same names and values, so a change to GameStates must be made in
    // both.
    r.addEnum<GameStates>("GameStates", {{"None", 0}, {"Start", 1}, {"Paused", 2}});
    r.addEnum<ObjectiveTypes>("ObjectiveTypes", {{"Secure", 0}, {"Kill", 1}, {"Rescue", 2}});

    // The names are typed by hand, so renaming a class leaves its registered name as it was.
    r.add<AssociatedObject>("AssociatedObject");
    r.add<Objective>("Objective");
    r.add<Level>("Level");
    r.add<MissionController>("MissionController");
    r.add<ObjectiveHandler>("ObjectiveHandler");
    r.add<GameDialogs_KT70>("GameDialogs_KT70");
    r.add<GameManager_KT70>("GameManager_KT70");
}

}  // namespace cb
