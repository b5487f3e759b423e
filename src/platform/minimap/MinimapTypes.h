#pragma once

namespace cb {
// Registers the minimap pack's Minimap and MinimapItem, once.
void registerMinimapTypes();
}  // namespace cb
