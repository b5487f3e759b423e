/*
 * Adds the library's component types to the engine's registry under their names.
 */
#include "platform/visualscript/VisualScriptTypes.h"

#include "platform/engine/Registry.h"
#include "platform/visualscript/ControllerCollisionEvents.h"
#include "platform/visualscript/GraphComponent.h"
#include "platform/visualscript/GraphMaster.h"
#include "platform/visualscript/TriggerEvents.h"

namespace cb {

void registerVisualScriptTypes() {
    // Shared by all calls in the process: the first one registers, later ones return before
    // touching the registry.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<GraphComponent>("GraphComponent");
    r.add<GraphMaster>("GraphMaster");
    r.add<TriggerEvents>("TriggerEvents");
    r.add<ControllerCollisionEvents>("ControllerCollisionEvents");
}

}  // namespace cb
