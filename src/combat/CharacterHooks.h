#pragma once
// The game's hooks into the character pack: motors, AI controllers and player input stand still while
// the gameplay manager is paused; the third-person camera follows the character chosen for the mission;
// a mission target or explosive whose health runs out is blown up by the destructible-target handler;
// a dying soldier counts as a kill, leaves the minimap, sinks and goes; a dying player fails the mission.
#include "platform/character/CharacterPack.h"

namespace cb {

class CharacterHooks : public CharacterPack {
  public:
    // Seconds from a soldier's death to its sinking out of the way, and to its removal.
    static constexpr float kSinkAfter = 3;
    static constexpr float kRemoveAfter = 5;
    // Seconds from the player's death to the failure dialog.
    static constexpr float kFailAfter = 3;

    // Closed exactly while the engine's gameplay manager is Paused; open in a scene without one.
    bool gateClosed(const Engine& engine) const override;
    // Entry CurrPlayer of MissionController.instance's Players.
    Object* followTarget(const Engine& engine) const override;
    // Explosives and mission targets go to the RocketColisionChecker on "control"; the rest hear "OnDead".
    void died(Object& character, const HitInfo& cause) const override;
    // A soldier's kill is counted and its body cleared away; the player's death fails the mission.
    void motorDied(CharacterMotor& motor) const override;
};

// Installs the game's hooks on a new engine (before its scenes load).
void installCharacterHooks(Engine& engine);

}  // namespace cb
