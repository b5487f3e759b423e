#pragma once

namespace cb {
// Registers NavMeshSurface and NavMeshLink, once.
void registerNavTypes();
}  // namespace cb
