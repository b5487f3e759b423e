#pragma once

namespace cb {
// Registers the minimap pack's Minimap, once.
void registerMinimapTypes();
}  // namespace cb
