/*
 * Overrides the character pack's decisions with the game's own rules, looking up the managers
 * concerned at the moment of each call and keeping no state here. Where a manager or handler is
 * absent, the hooks do without it: the camera falls back to the pack's own target, and a death
 * logs a warning. Deaths arrive by two routes, died() for a character's health running out and
 * motorDied() for soldiers and the player.
 */
#include "combat/CharacterHooks.h"

#include "combat/RocketColisionChecker.h"
#include "core/GameplayManager.h"
#include "core/GlobalScripts.h"
#include "missions/MissionController.h"
#include "missions/ObjectiveHandler.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/HitInfo.h"
#include "platform/character/PlayerController.h"

namespace cb {
namespace {

// The mission controller and objective handler are process-wide; only this engine's count here.
template <class T>
T* ofEngine(const Ref<T>& instance, const Engine& engine) {
    T* t = instance.get();
    // An instance that belongs to another engine counts as none, so callers take their fallback
    // path and leave that engine's objects alone.
    return t && &t->engine() == &engine ? t : nullptr;
}

}  // namespace

bool CharacterHooks::gateClosed(const Engine& engine) const {
    const GameplayManager* manager = GameplayManager::of(engine);
    return manager && manager->state() == GameStates::Paused;
}

Object* CharacterHooks::followTarget(const Engine& engine) const {
    const MissionController* mc = ofEngine(MissionController::instance, engine);
    if (!mc) {
        Log::warning("third-person camera: no MissionController to take the player from");
        return CharacterPack::followTarget(engine);
    }
    const std::int32_t i = GlobalScripts::CurrPlayer;
    // The index is checked before use: with two Players, CurrPlayer 2 or -1 gives null, just as an
    // empty entry does, and the fallback below handles them alike.
    Object* chosen = i >= 0 && i < static_cast<std::int32_t>(mc->Players.size())
                         ? mc->Players[static_cast<std::size_t>(i)].get()
                         : nullptr;
    if (!chosen) {
        Log::warning("third-person camera: MissionController.Players has no entry " + std::to_string(i));
        return CharacterPack::followTarget(engine);
    }
    return chosen;
}

void CharacterHooks::died(Object& character, const HitInfo& cause) const {
    // Only these two tags get the special treatment; the rest keep the pack's own handling of
    // death.
    if (!character.compareTag("explosive") && !character.compareTag("MissionObj")) {
        CharacterPack::died(character, cause);
        return;
    }
    Log::info("explode");
    Object* control = character.engine().findWithTag("control");
    auto* handler = control ? control->getComponent<RocketColisionChecker>() : nullptr;
    if (!handler) {
        Log::warning("character health on " + character.path() +
                     ": no RocketColisionChecker on an object tagged control; nothing blows up");
        return;
    }
    handler->show_damgaecar(&character);
}

void CharacterHooks::motorDied(CharacterMotor& motor) const {
    Object& body = motor.object();
    Engine& engine = body.engine();
    // Tested before the player, and this branch returns, so a body carrying both controllers
    // counts as a soldier and does not fail the mission.
    if (body.getComponent<AIController>()) {
        if (ObjectiveHandler* handler = ofEngine(ObjectiveHandler::instance, engine)) {
            handler->EnemyKilled();
        } else {
            Log::warning("soldier " + body.path() + " died with no ObjectiveHandler to count the kill");
        }
        engine.sendMessage(&body, "HideItem");
        // The sinking must start before the removal: at 3 and 5 seconds after death, the body has
        // two seconds to go down before it is destroyed.
        motor.invoke("Sinkit", kSinkAfter);
        engine.destroy(&body, kRemoveAfter);
        return;
    }
    if (body.getComponent<PlayerController>()) {
        if (GameplayManager* manager = GameplayManager::of(engine)) {
            manager->OnFailAfter(kFailAfter);
        } else {
            Log::warning("player " + body.path() + " died with no GameManager_KT70 to fail the mission");
        }
    }
}

void installCharacterHooks(Engine& engine) {
    // The engine's pack takes ownership of the hooks through the unique_ptr.
    installCharacterPack(engine, std::make_unique<CharacterHooks>());
}

}  // namespace cb
