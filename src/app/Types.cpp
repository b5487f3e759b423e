#include "app/Types.h"

#include "ads/AdsTypes.h"
#include "app/FixtureTypes.h"
#include "combat/FlowTypes.h"
#include "core/GameTypes.h"
#include "platform/ads/AdSdkTypes.h"
#include "platform/backend/Presentation.h"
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
    registerAdSdkTypes();
    registerFixtureTypes();
    registerGameTypes();
    registerFlowTypes();
    registerAdsTypes();
}

}  // namespace cb
