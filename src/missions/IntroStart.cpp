#include "missions/IntroStart.h"

#include "core/GameManager_KT70.h"
#include "missions/ObjectiveHandler.h"

namespace cb {

void setAllActive(const std::vector<Ref<Object>>& objects, bool active) {
    for (const Ref<Object>& o : objects) {
        if (Object* obj = o.get()) obj->setActive(active);
    }
}

void startMissionPlay() {
    if (ObjectiveHandler* handler = ObjectiveHandler::instance.get()) {
        handler->InitObjeiveMech();
    } else {
        Log::error("mission intro: the scene has no ObjectiveHandler; no objective is set up");
    }
    if (GameManager_KT70* manager = GameManager_KT70::instance.get()) {
        manager->StartPlay();
    } else {
        Log::error("mission intro: the scene has no GameManager_KT70");
    }
}

}  // namespace cb
