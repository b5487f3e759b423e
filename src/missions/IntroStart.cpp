/*
 * Provides the shared steps of a mission intro: switching object lists and starting play. A
 * missing handler or manager is logged and the other one still runs.
 */
#include "missions/IntroStart.h"

#include "core/GameplayManager.h"
#include "missions/ObjectiveHandler.h"

namespace cb {

void setAllActive(const std::vector<Ref<Object>>& objects, bool active) {
    for (const Ref<Object>& o : objects) {
        // Empty references are skipped, so lists may have gaps.
        if (Object* obj = o.get()) obj->setActive(active);
    }
}

void startMissionPlay(Engine& engine) {
    if (ObjectiveHandler* handler = ObjectiveHandler::instance.get()) {
        handler->InitObjeiveMech();
    } else {
        Log::error("mission intro: the scene has no ObjectiveHandler; no objective is set up");
    }
    if (GameplayManager* manager = GameplayManager::of(engine)) {
        manager->StartPlay();
    } else {
        Log::error("mission intro: the scene has no GameManager_KT70");
    }
}

}  // namespace cb
