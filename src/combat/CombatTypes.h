#pragma once

namespace cb {
// Registers the scripted cameras and their camera-stop records, the world props, the appearance
// screens, damage and the destructible targets, the world's attackers, once.
void registerCombatTypes();
}  // namespace cb
