/*
 * Adds component classes to the shared registry, each under a name spelled exactly like its class.
 * The whole job is one function that takes the registry once and hands it a class and its name in
 * turn; it creates no component itself.
 */
#include "combat/CombatTypes.h"

#include "combat/ButtonFunction.h"
#include "combat/DamageManager.h"
#include "combat/DoorControl.h"
#include "combat/EnvMover.h"
#include "combat/EnvirementTextureSelection.h"
#include "combat/MovementCamera.h"
#include "combat/RocketColisionChecker.h"
#include "combat/Tank.h"
#include "combat/TextureSelection.h"
#include "combat/TireRotate.h"
#include "combat/TrafficCar.h"
#include "combat/Turret.h"
#include "combat/bulletsManager.h"
#include "combat/camcontroller.h"
#include "combat/destroyAfter.h"

namespace cb {

void registerCombatTypes() {
    // The flag is set before the first add, so a second call returns at once and adds no class
    // twice. It guards this function alone, not other functions that add to the registry.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<MovementCamera>("MovementCamera");
    r.add<camcontroller>("camcontroller");
    r.add<DamageManager>("DamageManager");
    r.add<RocketColisionChecker>("RocketColisionChecker");
    r.add<bulletsManager>("bulletsManager");
    r.add<Turret>("Turret");
    r.add<Tank>("Tank");
    r.add<TrafficCar>("TrafficCar");
    r.add<DoorControl>("DoorControl");
    r.add<EnvMover>("EnvMover");
    r.add<TireRotate>("TireRotate");
    r.add<destroyAfter>("destroyAfter");
    r.add<ButtonFunction>("ButtonFunction");
    r.add<TextureSelection>("TextureSelection");
    r.add<EnvirementTextureSelection>("EnvirementTextureSelection");
}

}  // namespace cb
