#pragma once

namespace cb {
// Registers the game's advertising components, once.
void registerAdsTypes();
}  // namespace cb
