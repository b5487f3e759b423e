#pragma once

namespace cb {
// Registers GameStates, once.
void registerCoreTypes();
}  // namespace cb
