#pragma once

namespace cb {

// Registers the minimap pack's components, once.
void registerMinimapTypes();

}  // namespace cb
