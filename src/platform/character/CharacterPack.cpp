/*
 * Supplies the default answers to the pack's questions and finds the hooks to ask. Callers go
 * through of(), which looks the subsystem up on each call, so hooks installed later take effect
 * from the next call.
 */
#include "platform/character/CharacterPack.h"

#include "platform/character/HitInfo.h"
#include "platform/character/PlayerController.h"

namespace cb {

bool CharacterPack::gateClosed(const Engine&) const {
    return false;
}

Object* CharacterPack::followTarget(const Engine& engine) const {
    PlayerController* player = engine.findObjectOfType<PlayerController>();
    return player ? player->owner() : nullptr;
}

void CharacterPack::died(Object& character, const HitInfo&) const {
    character.engine().sendMessage(&character, "OnDead");
}

void CharacterPack::motorDied(CharacterMotor&) const {}

const CharacterPack& CharacterPack::of(const Engine& engine) {
    // Holds nothing, so one copy serves every engine that has no hooks of its own.
    static const CharacterPack defaults;
    const CharacterPack* installed = engine.subsystem<CharacterPack>();
    return installed ? *installed : defaults;
}

CharacterPack& installCharacterPack(Engine& engine, std::unique_ptr<CharacterPack> hooks) {
    // When hooks are already installed, the ones passed in are destroyed on return, so callers
    // should use the returned reference.
    if (CharacterPack* existing = engine.subsystem<CharacterPack>()) return *existing;
    // Taken before the move, which leaves the pointer empty.
    CharacterPack& ref = *hooks;
    engine.addSubsystem(std::move(hooks));
    return ref;
}

}  // namespace cb
