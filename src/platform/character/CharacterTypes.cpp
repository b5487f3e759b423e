/*
 * Enters the pack's types in the shared registry under the names they are looked up by. The
 * sequence of add calls is itself behaviour, because it sets the order of the late-frame steps. A
 * new component therefore belongs after those whose results it reads in the same frame and before
 * those that read its own.
 */
#include "platform/character/CharacterTypes.h"

#include "platform/character/AIController.h"
#include "platform/character/AmmoCounter.h"
#include "platform/character/Attacker.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterModel.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/EffectLifetime.h"
#include "platform/character/HitInfo.h"
#include "platform/character/HitScanGun.h"
#include "platform/character/InputBinding.h"
#include "platform/character/PlayerController.h"
#include "platform/character/PlayerInput.h"
#include "platform/character/PoseDriver.h"
#include "platform/character/Rocket.h"
#include "platform/character/RocketLauncher.h"
#include "platform/character/ThirdPersonCamera.h"
#include "platform/character/TouchButton.h"
#include "platform/character/TouchLookPad.h"
#include "platform/character/TouchStick.h"
#include "platform/character/Weapon.h"

namespace cb {

void registerCharacterTypes() {
    static bool done = false;
    if (done) return;
    // Later calls return early, so separate users of the pack can each call this without adding a
    // type twice.
    done = true;
    Registry& r = registry();
    r.add<HitInfo>("HitInfo");
    r.add<InputBinding>("InputBinding");
    r.addEnum<InputDevice>("InputDevice", {{"KeyboardMouse", 0}, {"Controller", 1}});
    r.add<InputRemap>("InputRemap");
    r.add<Weapon>("Weapon");
    r.add<PlayerController>("PlayerController");
    r.add<AIController>("AIController");
    // Keep this ahead of the camera: added after it, the motor would move once the camera had
    // already followed, leaving the view one frame behind.
    r.add<CharacterMotor>("CharacterMotor");
    r.add<ThirdPersonCamera>("ThirdPersonCamera");
    r.add<CharacterHealth>("CharacterHealth");
    r.add<TouchStick>("TouchStick");
    r.add<TouchLookPad>("TouchLookPad");
    r.add<TouchButton>("TouchButton");
    r.add<HitScanGun>("HitScanGun");
    r.add<RocketLauncher>("RocketLauncher");
    r.add<Rocket>("Rocket");
    r.add<Attacker>("Attacker");
    r.add<EffectLifetime>("EffectLifetime");
    r.add<CharacterModel>("CharacterModel");
    // After the motors: a model is posed from what its motor wrote on the animator this frame.
    r.add<PoseDriver>("PoseDriver");
    // After the motors too: it shows the rounds the motor's weapon has left after this frame's shots.
    r.add<AmmoCounter>("AmmoCounter");
}

}  // namespace cb
