#include "app/Types.h"

#include "app/FixtureTypes.h"
#include "combat/FlowTypes.h"
#include "core/GameTypes.h"
#include "frontend/FrontendTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/consent/ConsentDialog.h"
#include "platform/engine/Binding.h"
#include "platform/physics/PhysicsTypes.h"

namespace cb {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineTypes();
    registerPresentationTypes();
    registerPhysicsTypes();
    registerConsentTypes();
    registerFixtureTypes();
    registerGameTypes();
    registerFlowTypes();
    registerFrontendTypes();
}

}  // namespace cb
