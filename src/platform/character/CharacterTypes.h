#pragma once

namespace cb {
// Registers the character pack, once: the motor, controllers and health, the weapons and their hit
// record, attackers and effects, the models and their pose driver.
void registerCharacterTypes();
}  // namespace cb
