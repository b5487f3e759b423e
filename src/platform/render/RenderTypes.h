#pragma once

namespace cb {
// Registers the cameras, lights, render settings, mesh and sprite renderers and the loaders of
// materials, textures, sprites and meshes, once.
void registerRenderTypes();
}  // namespace cb
