#pragma once

namespace cb {
// Registers the components that carry the game's graphs: the lifts, push and the trigger animation.
void registerGraphTypes();
}  // namespace cb
