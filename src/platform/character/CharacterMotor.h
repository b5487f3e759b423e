#pragma once
// The character pack's motor: what moves a player or an AI character. It carries the alive flag, the
// ground and crouch state and the weapon slot in hand.
#include <cstdint>

#include "platform/engine/Engine.h"

namespace cb {

class CharacterMotor : public Component {
  public:
    bool isAlive = true;
    bool isGrounded = true;
    bool isCrouching = false;
    std::int32_t currentWeapon = 0;
    // Set by a weapon switch; the weapon handling clears it once the new weapon is in hand.
    bool isChangingWeapon = false;

    static void describe(Type<CharacterMotor>& t);

    // A switch happens only on the ground and to a different slot; true when it happened.
    bool switchWeapon(std::int32_t slot);
    // Back to full health and alive, where the character stands.
    void ReSpawn();
};

}  // namespace cb
