#include "app/Types.h"

#include "app/FixtureTypes.h"
#include "core/GameTypes.h"
#include "platform/engine/Binding.h"
#include "platform/ui/Button.h"

namespace cb {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineTypes();
    registry().add<Button>("Button");
    registerFixtureTypes();
    registerGameTypes();
}

}  // namespace cb
