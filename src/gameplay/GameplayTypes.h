#pragma once

namespace cb {
// Registers the gameplay manager and the gameplay dialogs, once.
void registerGameplayTypes();
}  // namespace cb
