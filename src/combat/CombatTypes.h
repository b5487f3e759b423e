#pragma once

namespace cb {
// Registers the scripted cameras, their camera-stop records and the appearance screens, once.
void registerCombatTypes();
}  // namespace cb
