#include "app/Types.h"

#include "app/FixtureTypes.h"
#include "combat/FlowTypes.h"
#include "combat/PropTypes.h"
#include "core/GameTypes.h"
#include "graphs/GraphTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Binding.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/visualscript/VisualScriptTypes.h"

namespace cb {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineTypes();
    registerPresentationTypes();
    registerPhysicsTypes();
    registerVisualScriptTypes();
    registerFixtureTypes();
    registerGameTypes();
    registerFlowTypes();
    registerPropTypes();
    registerGraphTypes();
}

}  // namespace cb
