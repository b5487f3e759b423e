#pragma once
// Draws a mesh with a material at its object's transform, on the object's layer.
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cb {

class MeshRenderer : public Component {
  public:
    AssetRef<Mesh> mesh;          // "primitives/box", "meshes/crate.obj", ...
    AssetRef<Material> material;  // unset: plain white

    static void describe(Type<MeshRenderer>& t);
    void onEnable() override;
    void onDisable() override;
};

}  // namespace cb
