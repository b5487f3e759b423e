/*
 * Registers one enumeration; the static flag makes repeat calls return before registering it
 * again.
 */
#include "core/CoreTypes.h"

#include "core/GameStates.h"
#include "platform/engine/Registry.h"

namespace cb {

void registerCoreTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registry().addEnum<GameStates>("GameStates", {{"None", 0}, {"Start", 1}, {"Paused", 2}});
}

}  // namespace cb
