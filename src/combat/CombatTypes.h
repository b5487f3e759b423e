#pragma once

namespace cb {
// Registers the scripted cameras and their camera-stop records, once.
void registerCombatTypes();
}  // namespace cb
