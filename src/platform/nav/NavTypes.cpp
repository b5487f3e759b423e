/*
 * Adds the two navigation components to the engine's registry under their names; a static flag
 * makes repeat calls return early.
 */
#include "platform/nav/NavTypes.h"

#include "platform/engine/Registry.h"
#include "platform/nav/NavMeshLink.h"
#include "platform/nav/NavMeshSurface.h"

namespace cb {

void registerNavTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<NavMeshSurface>("NavMeshSurface");
    r.add<NavMeshLink>("NavMeshLink");
}

}  // namespace cb
