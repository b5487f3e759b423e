#pragma once

namespace cb {
// Registers the scripted cameras and their camera-stop records, the world props, damage and the
// destructible targets, once.
void registerCombatTypes();
}  // namespace cb
