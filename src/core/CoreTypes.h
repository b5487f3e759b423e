#pragma once

namespace cb {
// Registers the game manager, the gameplay dialogs and GameStates, once.
void registerCoreTypes();
}  // namespace cb
