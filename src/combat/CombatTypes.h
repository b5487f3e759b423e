#pragma once

namespace cb {
// Registers the camera tour and the orbiting camera, the world props, the appearance
// screens, damage and the destructible targets, the world's attackers, once.
void registerCombatTypes();
}  // namespace cb
