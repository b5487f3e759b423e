/*
 * Adds the five prop classes to the registry by name; registerCombatTypes adds the same five under
 * the same names.
 */
#include "combat/PropTypes.h"

#include "combat/ButtonFunction.h"
#include "combat/DoorControl.h"
#include "combat/EnvMover.h"
#include "combat/TireRotate.h"
#include "combat/destroyAfter.h"

namespace cb {

void registerPropTypes() {
    Registry& r = registry();
    r.add<DoorControl>("DoorControl");
    r.add<EnvMover>("EnvMover");
    r.add<TireRotate>("TireRotate");
    r.add<destroyAfter>("destroyAfter");
    r.add<ButtonFunction>("ButtonFunction");
}

}  // namespace cb
