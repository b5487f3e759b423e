#pragma once

namespace cb {
// Registers the game's components, records and enumerations, and the character and minimap packs'.
void registerGameTypes();
}  // namespace cb
