#pragma once

namespace cb {

// Registers the character pack's components and records, once.
void registerCharacterTypes();

}  // namespace cb
