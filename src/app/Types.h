#pragma once

namespace cb {
// Registers every component type and record of the engine, its packages and the game, once.
void registerAllTypes();
}  // namespace cb
