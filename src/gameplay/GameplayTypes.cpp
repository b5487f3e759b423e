/*
 * Adds the mission manager and its dialogs to the registry under their class names; later calls
 * return early.
 */
#include "gameplay/GameplayTypes.h"

#include "gameplay/GameDialogs_KT70.h"
#include "gameplay/GameManager_KT70.h"

namespace cb {

void registerGameplayTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<GameDialogs_KT70>("GameDialogs_KT70");
    r.add<GameManager_KT70>("GameManager_KT70");
}

}  // namespace cb
