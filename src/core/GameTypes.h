#pragma once

namespace cb {
// Registers the game's components, records and enumerations.
void registerGameTypes();
}  // namespace cb
