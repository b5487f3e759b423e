#pragma once
// The game's hooks into the character pack: motors, AI controllers and player input stand still while
// the gameplay manager is paused, and the third-person camera follows the character chosen for the
// mission. What a death sets off stays the pack's until the game's damage rules take it over.
#include "platform/character/CharacterPack.h"

namespace cb {

class CharacterHooks : public CharacterPack {
  public:
    // Closed exactly while GameManager_KT70.instance's State is Paused; open in a scene without one.
    bool gateClosed(const Engine& engine) const override;
    // Entry CurrPlayer of MissionController.instance's Players.
    Object* followTarget(const Engine& engine) const override;
};

// Installs the game's hooks on a new engine (before its scenes load).
void installCharacterHooks(Engine& engine);

}  // namespace cb
