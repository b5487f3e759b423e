#pragma once

namespace cb {
// Registers the components that carry the game's graphs: the lifts, push and the trigger animation,
// once.
void registerGraphTypes();
}  // namespace cb
