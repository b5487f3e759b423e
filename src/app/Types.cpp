#include "app/Types.h"

#include "app/FixtureTypes.h"
#include "combat/FlowTypes.h"
#include "core/GameTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/character/CharacterTypes.h"
#include "platform/engine/Binding.h"
#include "platform/minimap/MinimapTypes.h"
#include "platform/physics/PhysicsTypes.h"

namespace cb {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineTypes();
    registerPresentationTypes();
    registerPhysicsTypes();
    registerCharacterTypes();
    registerMinimapTypes();
    registerFixtureTypes();
    registerGameTypes();
    registerFlowTypes();
}

}  // namespace cb
