#include "combat/CombatTypes.h"

#include "combat/CamDummyDelay.h"
#include "combat/EnvirementTextureSelection.h"
#include "combat/MovementCamera.h"
#include "combat/SmoothFollow.h"
#include "combat/TextureSelection.h"
#include "combat/camcontroller.h"

namespace cb {

void registerCombatTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.addEnum<SmoothFollowUpdateMode>("SmoothFollowUpdateMode", {{"Late", 0}, {"Fixed", 1}});
    r.add<CamDummyDelay>("CamDummyDelay");
    r.add<CamDummyDelay1>("CamDummyDelay1");
    r.add<SmoothFollow>("SmoothFollow");
    r.add<MovementCamera>("MovementCamera");
    r.add<camcontroller>("camcontroller");
    r.add<TextureSelection>("TextureSelection");
    r.add<EnvirementTextureSelection>("EnvirementTextureSelection");
}

}  // namespace cb
