#pragma once

namespace cb {
// Registers the scripted cameras and their camera-stop records, the world props and the appearance
// screens, once.
void registerCombatTypes();
}  // namespace cb
