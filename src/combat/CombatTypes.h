#pragma once

namespace cb {
// Registers the scripted cameras and their camera-stop records, damage and the destructible targets, once.
void registerCombatTypes();
}  // namespace cb
