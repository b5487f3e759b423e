#pragma once
// The game's say in the character pack's steps, one per engine. The defaults are the pack's own
// behaviour: the gate is always open, the third-person camera follows the first player controller,
// and a death sends "OnDead" to the one who died. A game derives, overrides what it decides and
// installs its hooks with installCharacterPack before its scenes load; the pack never sees the game.
#include <memory>

#include "platform/engine/Engine.h"

namespace cb {

class CharacterMotor;
struct HitInfo;

class CharacterPack : public Subsystem {
  public:
    // While closed, motors and AI controllers stand still and no player input reaches a motor.
    virtual bool gateClosed(const Engine& engine) const;
    // The object the third-person camera follows from its start; null leaves the camera's own target.
    virtual Object* followTarget(const Engine& engine) const;
    // A character's health ran out; `cause` is the hit that did it.
    virtual void died(Object& character, const HitInfo& cause) const;
    // A motor has just been marked dead (by "OnDead"); what follows a death is the game's.
    virtual void motorDied(CharacterMotor& motor) const;

    // The hooks installed on the engine, or the pack's own defaults.
    static const CharacterPack& of(const Engine& engine);
};

// Puts hooks on the engine; the first installed stays (call before scenes load).
CharacterPack& installCharacterPack(Engine& engine, std::unique_ptr<CharacterPack> hooks);

}  // namespace cb
