#pragma once

namespace cb {
// Registers the character pack: CharacterMotor, PlayerController, CharacterHealth, AIController, once.
void registerCharacterTypes();
}  // namespace cb
