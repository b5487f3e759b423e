#pragma once
// Carrying someone out: the player character's "Carry" animation and its weapon, which it puts away
// (slot 0) while it carries and gets back afterwards.
#include <cstdint>

namespace cb {

// Saves the weapon slot in `savedSlot`, switches to slot 0 and sets "Carry".
void startCarrying(std::int32_t& savedSlot);
// Switches back to `savedSlot` and clears "Carry".
void stopCarrying(std::int32_t savedSlot);

}  // namespace cb
