#include "core/CoreTypes.h"

#include "core/GameDialogs_KT70.h"
#include "core/GameManager_KT70.h"
#include "core/GameStates.h"

namespace cb {

void registerCoreTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.addEnum<GameStates>("GameStates", {{"None", 0}, {"Start", 1}, {"Paused", 2}});
    r.add<GameDialogs_KT70>("GameDialogs_KT70");
    r.add<GameManager_KT70>("GameManager_KT70");
}

}  // namespace cb
