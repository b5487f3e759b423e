#include "combat/CharacterHooks.h"

#include "core/GameManager_KT70.h"
#include "core/GlobalScripts.h"
#include "missions/MissionController.h"

namespace cb {

bool CharacterHooks::gateClosed(const Engine& engine) const {
    const GameManager_KT70* manager = GameManager_KT70::instance.get();
    return manager && &manager->engine() == &engine && manager->State == GameStates::Paused;
}

Object* CharacterHooks::followTarget(const Engine& engine) const {
    const MissionController* mc = MissionController::instance.get();
    if (!mc || &mc->engine() != &engine) {
        Log::warning("third-person camera: no MissionController to take the player from");
        return CharacterPack::followTarget(engine);
    }
    const std::int32_t i = GlobalScripts::CurrPlayer;
    Object* chosen = i >= 0 && i < static_cast<std::int32_t>(mc->Players.size())
                         ? mc->Players[static_cast<std::size_t>(i)].get()
                         : nullptr;
    if (!chosen) {
        Log::warning("third-person camera: MissionController.Players has no entry " + std::to_string(i));
        return CharacterPack::followTarget(engine);
    }
    return chosen;
}

void installCharacterHooks(Engine& engine) {
    installCharacterPack(engine, std::make_unique<CharacterHooks>());
}

}  // namespace cb
