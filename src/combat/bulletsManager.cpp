/*
 * Sets the three shared counters to 10 at start when the mission index is 1, overwriting what was
 * left; under other indexes they keep their values.
 */
#include "combat/bulletsManager.h"

#include "core/GlobalScripts.h"

namespace cb {

void bulletsManager::describe(Type<bulletsManager>& t) {
    t.field("pistol", &bulletsManager::pistol)
        .field("MachineGun", &bulletsManager::MachineGun)
        .field("ShotGun", &bulletsManager::ShotGun)
        .op("count", &bulletsManager::count);
}

void bulletsManager::onStart() {
    if (GlobalScripts::CurrLevelIndex != 1) return;
    Count1 = 10;
    Count2 = 10;
    Count3 = 10;
}

}  // namespace cb
