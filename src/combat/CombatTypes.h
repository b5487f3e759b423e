#pragma once

namespace cb {
// Registers the scripted cameras and their camera-stop records, and the world props, once.
void registerCombatTypes();
}  // namespace cb
