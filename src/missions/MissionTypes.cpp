/*
 * Enters the mission components, records and enums in the type registry under their text names. It
 * is one straight run guarded by a flag, and the order of the calls is the order of registration.
 */
#include "missions/MissionTypes.h"

#include "missions/AssociatedObject.h"
#include "missions/CamDummyDelay.h"
#include "missions/CheckPoint.h"
#include "missions/Level.h"
#include "missions/LevelIntro.h"
#include "missions/LevelIntroEdit.h"
#include "missions/MissionController.h"
#include "missions/Objective.h"
#include "missions/ObjectiveHandler.h"
#include "missions/ObjectiveTypes.h"
#include "missions/Pickupcontrol.h"
#include "missions/SmoothFollow.h"
#include "missions/fail.h"
#include "missions/jump.h"

namespace cb {

void registerMissionTypes() {
    // A repeated call returns before touching the registry, so no type is added twice.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    // These name and number pairs are written by hand, so a change to the enum's values or names
    // has to be repeated here.
    r.addEnum<ObjectiveTypes>("ObjectiveTypes", {{"Secure", 0}, {"Kill", 1}, {"Rescue", 2}});
    r.add<AssociatedObject>("AssociatedObject");
    r.add<Objective>("Objective");
    r.add<Level>("Level");
    r.add<MissionController>("MissionController");
    r.add<ObjectiveHandler>("ObjectiveHandler");
    r.add<LevelIntro>("LevelIntro");
    r.add<LevelIntroEdit>("LevelIntroEdit");
    r.add<CheckPoint>("CheckPoint");
    r.add<fail>("fail");
    r.add<jump>("jump");
    r.add<Pickupcontrol>("Pickupcontrol");
    // The intros' cameras last, as the first of the camera types that combat registers after them.
    r.addEnum<SmoothFollowUpdateMode>("SmoothFollowUpdateMode", {{"Late", 0}, {"Fixed", 1}});
    r.add<CamDummyDelay>("CamDummyDelay");
    r.add<CamDummyDelay1>("CamDummyDelay1");
    r.add<SmoothFollow>("SmoothFollow");
}

}  // namespace cb
