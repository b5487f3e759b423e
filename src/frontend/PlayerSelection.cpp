/*
 * When the object is created, hides the models in Players, takes the character index from the
 * store into GlobalScripts::CurrPlayer, then shows the model at that index and hands it to the
 * minimap and the gameplay manager. SetPlayer is a separate operation that looks the model up
 * again through selected(), so it follows whatever CurrPlayer holds at the time of that call.
 */
#include "frontend/PlayerSelection.h"

#include <string>

#include "core/GameplayManager.h"
#include "core/GlobalScripts.h"
#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "missions/MissionController.h"
#include "platform/engine/Store.h"
#include "platform/minimap/Minimap.h"

namespace cb {

void PlayerSelection::describe(Type<PlayerSelection>& t) {
    t.field("Players", &PlayerSelection::Players)
        .field("MiniMap", &PlayerSelection::MiniMap)
        .field("UICanvas", &PlayerSelection::UICanvas)
        .field("MainCamera", &PlayerSelection::MainCamera)
        .op("SetPlayer", &PlayerSelection::SetPlayer);
}

// Null has two causes: an index outside Players, which is logged, and an entry in range that is
// unset, which is not.
Object* PlayerSelection::selected() const {
    const std::int32_t i = GlobalScripts::CurrPlayer;
    if (i >= 0 && i < static_cast<std::int32_t>(Players.size()))
        return Players[static_cast<std::size_t>(i)].get();
    Log::error("PlayerSelection: Players has no entry " + std::to_string(i));
    return nullptr;
}

void PlayerSelection::onCreate() {
    Instance = this;
    Log::info("playerselect");
    for (const Ref<Object>& p : Players) {
        if (Object* o = p.get()) o->setActive(false);
    }
    GlobalScripts::CurrPlayer = storedCharacter(engine().store(), GlobalScripts::CurrPlayer);
    Object* chosen = selected();
    // Without a model, the minimap and the manager are left with what they had.
    if (!chosen) return;
    chosen->setActive(true);
    if (Object* map = MiniMap.get()) {
        if (auto* minimap = map->getComponent<Minimap>()) minimap->target = chosen;
    }
    if (Object* ui = UICanvas.get()) {
        if (auto* manager = ui->getComponent<GameplayManager>()) manager->setPlayer(chosen);
    }
}

void PlayerSelection::SetPlayer() {
    MissionController* mc = MissionController::instance.get();
    if (!mc) {
        Log::warning("PlayerSelection: no MissionController to give the player to");
        return;
    }
    mc->Player = selected();
}

}  // namespace cb
