#include "platform/character/CharacterTypes.h"

#include "platform/character/AIController.h"
#include "platform/character/Attacker.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterModel.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/EffectLifetime.h"
#include "platform/character/HitInfo.h"
#include "platform/character/HitScanGun.h"
#include "platform/character/PlayerController.h"
#include "platform/character/PoseDriver.h"
#include "platform/character/Rocket.h"
#include "platform/character/RocketLauncher.h"
#include "platform/character/Weapon.h"

namespace cb {

void registerCharacterTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<HitInfo>("HitInfo");
    r.add<CharacterMotor>("CharacterMotor");
    r.add<PlayerController>("PlayerController");
    r.add<CharacterHealth>("CharacterHealth");
    r.add<AIController>("AIController");
    r.add<Weapon>("Weapon");
    r.add<HitScanGun>("HitScanGun");
    r.add<RocketLauncher>("RocketLauncher");
    r.add<Rocket>("Rocket");
    r.add<Attacker>("Attacker");
    r.add<EffectLifetime>("EffectLifetime");
    r.add<CharacterModel>("CharacterModel");
    r.add<PoseDriver>("PoseDriver");
}

}  // namespace cb
