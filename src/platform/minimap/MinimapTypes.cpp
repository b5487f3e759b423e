/*
 * Puts both component types in the registry under their names; a static flag makes later calls do
 * nothing.
 */
#include "platform/minimap/MinimapTypes.h"

#include "platform/minimap/Minimap.h"
#include "platform/minimap/MinimapItem.h"

namespace cb {

void registerMinimapTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registry().add<Minimap>("Minimap");
    registry().add<MinimapItem>("MinimapItem");
}

}  // namespace cb
